// Writes Tav 2.9 archives of stored or packed entries: the marker, the main header, an
// optional "CMT" comment sub-block, file and directory headers with their
// data, and the end-of-archive block. Every header is complete and carries
// its CRC, so that the reader takes back exactly what was written.
//
// The writer sees its output and each file's data through the two small
// interfaces below; it touches no file system itself.
#pragma once

#include <vector>

#include "archive/block_format.h"
#include "tavpack/format/comment_text.h"
#include "tavpack/streams.h"
#include "tavpack/format/name_encoding.h"
#include "util/time_record.h"
#include "util/types.h"

namespace tavpack {

// The fields of a file header (type 0x74) or sub-block (type 0x7A). The flags
// follow from them: directory, large sizes, Unicode name, extended times,
// salt, encryption and the continuation of an entry across volumes. A field
// left at its default adds nothing to the header.
struct FileHeader {
  uint8_t type = tav::kBlockFile;
  uint64_t packedSize = 0;  // of the data in this volume
  uint64_t unpackedSize = 0;
  uint8_t hostSystem = tav::kHostWindows;
  uint32_t dataCrc = 0;
  uint32_t dosTime = 0;
  uint8_t version = tav::kVersionLz;
  uint8_t method = tav::kMethodStored;
  NameField name;
  uint32_t attributes = 0;
  bool directory = false;
  bool solid = false;  // continues the packed state of the file before
  // Write the high size fields even when the sizes do not need them; a header
  // that is rewritten after its data keeps its length this way.
  bool largeSizes = false;
  bool encrypted = false;
  std::vector<uint8_t> salt;  // kSaltSize bytes, or empty for none
  // The entry's data is split across volumes: it began in the volume
  // before, and goes on in the next one.
  bool continuedFromPrevious = false;
  bool continuesInNext = false;
  std::vector<uint8_t> extTimes;  // the extended-times field, empty for none
};

// The main header's flags.
struct MainHeader {
  bool solid = false;
  bool volume = false;          // one volume of several
  bool newVolumeNames = false;  // volumes named name.partN.tav
};

// The end-of-archive block: whether a next volume follows, and the volume
// number when it is to be written.
struct EndHeader {
  bool nextVolume = false;
  bool hasVolumeNumber = false;
  uint16_t volumeNumber = 0;
};

// The sizes need the high fields: 4 GiB or more, and also 0xFFFFFFFF, which
// without them would mean "size not known" to the reader.
bool NeedsLargeSizes(uint64_t size);

std::vector<uint8_t> BuildMainHeader(const MainHeader& header);
std::vector<uint8_t> BuildMainHeader(bool solid = false);
std::vector<uint8_t> BuildFileHeader(const FileHeader& header);
std::vector<uint8_t> BuildEndHeader(const EndHeader& header);
std::vector<uint8_t> BuildEndHeader();

// The attributes an entry is stored with (host system 2 keeps them as they
// are): read-only, hidden and system from the file system, then directory
// for a folder and archive for a file. Never the volume-label bit 0x08, which
// would make the extractor skip the entry.
uint32_t ArchivedAttributes(uint32_t found, bool isDirectory);

// One entry to store; the name field is built beforehand (BuildNameField).
struct ArchiveEntry {
  NameField name;
  bool isDirectory = false;
  uint32_t attributes = 0;  // as stored (ArchivedAttributes)
  TimeRecord modified{};    // local time
  uint64_t size = 0;        // files: the size to store
};

enum class WriteResult { kOk, kReadError, kWriteError };

// A file whose header is written before its data: where the header lies
// and what it holds, for FinishPackedFile to fill in. With volumes the data
// may be cut into parts, each behind a header of its own; the part fields
// follow the one being written.
struct PendingFile {
  FileHeader header;
  uint64_t headerAt = 0;  // the first part's header
  size_t headerLength = 0;
  uint64_t partAt = 0;  // the current part's header
  uint64_t partPacked = 0;
  uint32_t partCrc = 0;  // CRC register over the current part's bytes
  bool continued = false;  // the current part is not the first
};

class ArchiveWriter {
 public:
  explicit ArchiveWriter(OutputStream* out) : out_(out) {}

  // The archive goes into volumes (the output's Room and NextVolume): every
  // main header says so, named by the new scheme when newNames, every end
  // block carries its volume's number, and a file's data that does not fit
  // its volume goes on in the next one. A header is never cut: one that
  // does not fit, with a byte of its data, starts the next volume.
  void SetVolumes(bool newNames);
  // Something that had to go into the volume it was in (the installer and
  // the comment into the first, a header with a byte of data into a fresh
  // one) did not fit; the write then failed.
  bool OutOfRoom() const { return outOfRoom_; }

  // The marker and the main header (with the solid flag when solid).
  bool WriteStart(bool solid = false);
  // The "CMT" sub-block; it must come before the first file, where the
  // reader looks for it.
  // packed, when given, is the comment's packed stream (method `method`,
  // version 29) and is written in place of the text.
  bool WriteComment(const CommentPayload& comment, const TimeRecord& modified,
                    const std::vector<uint8_t>* packed = nullptr,
                    uint8_t method = tav::kMethodStored);
  bool WriteDirectory(const ArchiveEntry& entry);
  // Stores at most entry.size bytes of data. When the data ends sooner (the
  // file shrank since its size was taken), the header is rewritten with what
  // was stored, which *stored then tells; the archive stays valid.
  WriteResult WriteFile(const ArchiveEntry& entry, InputStream* data, CopyObserver* observer,
                        uint64_t* stored);
  // A file whose data was packed beforehand: packed is its stream (method
  // `method`, version 29), unpackedSize and crc describe the data it holds.
  bool WritePackedFile(const ArchiveEntry& entry, const std::vector<uint8_t>& packed,
                       uint64_t unpackedSize, uint32_t crc, uint8_t method, bool solid);
  // A file whose packed stream (method `method`, version 29) follows as it is
  // made, through WriteData: its header goes first, with the sizes and CRC
  // still open.
  bool StartPackedFile(const ArchiveEntry& entry, uint8_t method, bool solid, PendingFile* pending);
  // The file's data, cut at the end of a volume (see SetVolumes).
  bool WriteData(PendingFile* pending, const uint8_t* data, size_t size);
  // Rewrites the header of pending's last part in place with what the data
  // came to. False when it cannot be written, or no longer has the length
  // it was written with (a packed stream of 4 GiB or more from a smaller
  // file).
  bool FinishPackedFile(const PendingFile& pending, uint64_t unpackedSize, uint32_t crc);
  bool WriteEnd();

 private:
  // The header fields every file entry has: name, time, attributes.
  static FileHeader EntryHeader(const ArchiveEntry& entry);
  // Writes header over the one at position at, then returns to the end.
  bool Rewrite(uint64_t at, size_t length, const FileHeader& header);
  // Writes the header of pending (its first part) and makes it the part
  // the data goes to.
  bool StartPending(PendingFile* pending);
  // The header of pending's current part as it is to be rewritten.
  static FileHeader PartHeader(const PendingFile& pending);

  // Volumes (archive_writer_volumes.cpp).
  bool WriteMainHeader();
  EndHeader NextEnd(bool nextVolume) const;
  // Room in the open volume for bytes more and the end block after them;
  // when movable, an open volume that already holds something is ended for
  // a next one instead.
  bool MakeRoom(uint64_t bytes, bool movable);
  bool StartNextVolume();
  // Ends pending's part in this volume and starts its next part in the next.
  bool SplitPart(PendingFile* pending);
  bool WriteBytes(const std::vector<uint8_t>& bytes) {
    return out_->Write(bytes.data(), bytes.size());
  }

  OutputStream* out_;
  std::vector<uint8_t> buffer_;
  MainHeader main_;
  uint16_t volumeNumber_ = 0;
  uint64_t volumeDataStart_ = 0;  // where the open volume's first block goes
  bool outOfRoom_ = false;
};

}  // namespace tavpack
