#include "tavpack/format/archive_writer.h"

#include "platform/platform.h"
#include "tavpack/format/time_encoding.h"
#include "util/crc32.h"

namespace tavpack {

namespace {

// Data moves in chunks of this size; no file is ever held whole.
constexpr size_t kCopyChunk = 1 << 20;

// Directories need nothing newer; with a version below 20 the reader would
// also take attribute 0x10 alone as a directory, which the flags say anyway.
constexpr uint8_t kVersionDirectory = tav::kVersionEarlyDirectories;
constexpr uint32_t kKeptAttributes = plat::kAttrReadOnly | plat::kAttrHidden | plat::kAttrSystem;

void Put16(std::vector<uint8_t>* out, uint32_t value) {
  out->push_back(static_cast<uint8_t>(value));
  out->push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>* out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

void Set16(std::vector<uint8_t>* out, size_t offset, uint32_t value) {
  (*out)[offset] = static_cast<uint8_t>(value);
  (*out)[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// The 7 bytes every block starts with; CRC and size are filled by Finish.
std::vector<uint8_t> StartBlock(uint8_t type, uint16_t flags) {
  std::vector<uint8_t> out;
  Put16(&out, 0);
  out.push_back(type);
  Put16(&out, flags);
  Put16(&out, 0);
  return out;
}

// Sets the header size and the header CRC: the low 16 bits of the CRC-32 of
// everything after the CRC field.
std::vector<uint8_t> Finish(std::vector<uint8_t> header) {
  Set16(&header, tav::kOffsetHeaderSize, static_cast<uint32_t>(header.size()));
  uint32_t crc = Crc32(header.data() + tav::kOffsetType, header.size() - tav::kOffsetType);
  Set16(&header, tav::kOffsetHeaderCrc, crc & 0xFFFF);
  return header;
}

}  // namespace

bool NeedsLargeSizes(uint64_t size) { return size >= tav::kUnknownSizeLow; }

std::vector<uint8_t> BuildMainHeader(const MainHeader& h) {
  uint16_t flags = 0;
  if (h.solid) flags |= tav::kMainSolid;
  if (h.volume) flags |= tav::kMainVolume;
  if (h.newVolumeNames) flags |= tav::kMainNewVolumeNames;
  std::vector<uint8_t> header = StartBlock(tav::kBlockMain, flags);
  Put16(&header, 0);  // reserved
  Put32(&header, 0);  // position field
  return Finish(std::move(header));
}

std::vector<uint8_t> BuildMainHeader(bool solid) {
  MainHeader h;
  h.solid = solid;
  return BuildMainHeader(h);
}

std::vector<uint8_t> BuildEndHeader(const EndHeader& h) {
  uint16_t flags = 0;
  if (h.nextVolume) flags |= tav::kEndNextVolume;
  if (h.hasVolumeNumber) flags |= tav::kEndHasVolumeNumber;
  std::vector<uint8_t> header = StartBlock(tav::kBlockEnd, flags);
  if (h.hasVolumeNumber) Put16(&header, h.volumeNumber);
  return Finish(std::move(header));
}

std::vector<uint8_t> BuildEndHeader() { return BuildEndHeader(EndHeader()); }

std::vector<uint8_t> BuildFileHeader(const FileHeader& h) {
  bool large = h.largeSizes || NeedsLargeSizes(h.packedSize) || NeedsLargeSizes(h.unpackedSize);
  uint16_t flags = 0;
  if (h.continuedFromPrevious) flags |= tav::kFileContinuedFromPrev;
  if (h.continuesInNext) flags |= tav::kFileContinuesInNext;
  if (h.encrypted) flags |= tav::kFileEncrypted;
  if (!h.salt.empty()) flags |= tav::kFileSalt;
  if (h.directory) flags |= tav::kFileDirectory;
  if (h.solid) flags |= tav::kFileSolid;
  if (large) flags |= tav::kFileLargeSizes;
  if (h.name.unicode) flags |= tav::kFileUnicodeName;
  if (!h.extTimes.empty()) flags |= tav::kFileExtTimes;

  std::vector<uint8_t> header = StartBlock(h.type, flags);
  Put32(&header, static_cast<uint32_t>(h.packedSize));
  Put32(&header, static_cast<uint32_t>(h.unpackedSize));
  header.push_back(h.hostSystem);
  Put32(&header, h.dataCrc);
  Put32(&header, h.dosTime);
  header.push_back(h.version);
  header.push_back(h.method);
  Put16(&header, static_cast<uint32_t>(h.name.bytes.size()));
  Put32(&header, h.attributes);
  if (large) {
    Put32(&header, static_cast<uint32_t>(h.packedSize >> 32));
    Put32(&header, static_cast<uint32_t>(h.unpackedSize >> 32));
  }
  header.insert(header.end(), h.name.bytes.begin(), h.name.bytes.end());
  header.insert(header.end(), h.salt.begin(), h.salt.end());
  header.insert(header.end(), h.extTimes.begin(), h.extTimes.end());
  return Finish(std::move(header));
}

uint32_t ArchivedAttributes(uint32_t found, bool isDirectory) {
  return (found & kKeptAttributes) | (isDirectory ? plat::kAttrDirectory : plat::kAttrArchive);
}

bool ArchiveWriter::WriteStart(bool solid) {
  main_.solid = solid;
  return MakeRoom(tav::kMarkerSize + BuildMainHeader(main_).size(), false) && WriteMainHeader();
}

bool ArchiveWriter::WriteComment(const CommentPayload& comment, const TimeRecord& modified,
                                 const std::vector<uint8_t>* packed, uint8_t method) {
  FileHeader h;
  h.type = tav::kBlockSub;
  h.packedSize = h.unpackedSize = comment.bytes.size();
  if (packed != nullptr) {
    h.packedSize = packed->size();
    h.method = method;
  }
  h.dataCrc = Crc32(comment.bytes.data(), comment.bytes.size());
  // The MS-DOS time only: the reader counts every header byte after the name
  // of a sub-block as its in-header data, extended times included.
  h.dosTime = EncodeModificationTime(modified).dosTime;
  h.name.bytes.assign(tav::kSubComment, tav::kSubComment + sizeof(tav::kSubComment) - 1);
  h.attributes = comment.utf16 ? tav::kSubAttrUtf16 : 0;
  const std::vector<uint8_t>& data = packed != nullptr ? *packed : comment.bytes;
  std::vector<uint8_t> header = BuildFileHeader(h);
  // The reader looks for the comment in the first volume only.
  return MakeRoom(header.size() + data.size(), false) && WriteBytes(header) &&
         out_->Write(data.data(), data.size());
}

FileHeader ArchiveWriter::EntryHeader(const ArchiveEntry& entry) {
  FileHeader h;
  EncodedTime time = EncodeModificationTime(entry.modified);
  h.dosTime = time.dosTime;
  h.extTimes = std::move(time.extTimes);
  h.name = entry.name;
  h.attributes = entry.attributes;
  return h;
}

bool ArchiveWriter::Rewrite(uint64_t at, size_t length, const FileHeader& header) {
  std::vector<uint8_t> bytes = BuildFileHeader(header);
  uint64_t end = out_->Position();
  return bytes.size() == length && out_->Seek(at) && WriteBytes(bytes) && out_->Seek(end);
}

bool ArchiveWriter::WritePackedFile(const ArchiveEntry& entry, const std::vector<uint8_t>& packed,
                                    uint64_t unpackedSize, uint32_t crc, uint8_t method,
                                    bool solid) {
  PendingFile pending;
  pending.header = EntryHeader(entry);
  pending.header.unpackedSize = unpackedSize;
  pending.header.method = method;
  pending.header.solid = solid;
  pending.header.largeSizes = NeedsLargeSizes(packed.size());
  return StartPending(&pending) && WriteData(&pending, packed.data(), packed.size()) &&
         FinishPackedFile(pending, unpackedSize, crc);
}

bool ArchiveWriter::StartPending(PendingFile* pending) {
  std::vector<uint8_t> bytes = BuildFileHeader(pending->header);
  // A file's first part holds at least a byte of its data: a header alone
  // at the end of a volume would only make one more part.
  if (!MakeRoom(bytes.size() + 1, true)) return false;
  pending->headerAt = pending->partAt = out_->Position();
  pending->headerLength = bytes.size();
  pending->partPacked = 0;
  pending->partCrc = kCrcInit;
  pending->continued = false;
  return WriteBytes(bytes);
}

FileHeader ArchiveWriter::PartHeader(const PendingFile& pending) {
  FileHeader h = pending.header;
  h.packedSize = pending.partPacked;
  h.dataCrc = ~pending.partCrc;
  h.continuedFromPrevious = pending.continued;
  return h;
}

bool ArchiveWriter::WriteData(PendingFile* pending, const uint8_t* data, size_t size) {
  const uint64_t endLength = BuildEndHeader(NextEnd(true)).size();
  while (size > 0) {
    uint64_t room = out_->Room();
    uint64_t fits = room > endLength ? room - endLength : 0;
    if (fits == 0) {
      if (!main_.volume || pending->partPacked == 0) {
        outOfRoom_ = true;
        return false;
      }
      if (!SplitPart(pending)) return false;
      continue;
    }
    size_t piece = fits < size ? static_cast<size_t>(fits) : size;
    if (!out_->Write(data, piece)) return false;
    pending->partCrc = Crc32Update(pending->partCrc, data, piece);
    pending->partPacked += piece;
    data += piece;
    size -= piece;
  }
  return true;
}

bool ArchiveWriter::StartPackedFile(const ArchiveEntry& entry, uint8_t method, bool solid,
                                    PendingFile* pending) {
  FileHeader& h = pending->header;
  h = EntryHeader(entry);
  h.unpackedSize = entry.size;
  h.method = method;
  h.solid = solid;
  // The header keeps its length when it is rewritten: the high size fields
  // are there from the start when the sizes may need them. A file that may
  // be stored instead never ends with a larger stream (the builder stores
  // it first), but the stream of a solid file may outgrow its data a little.
  constexpr uint64_t kMayOutgrow = 0xF0000000u;
  h.largeSizes = NeedsLargeSizes(entry.size) || (solid && entry.size >= kMayOutgrow);
  return StartPending(pending);
}

bool ArchiveWriter::FinishPackedFile(const PendingFile& pending, uint64_t unpackedSize,
                                     uint32_t crc) {
  FileHeader h = PartHeader(pending);
  h.unpackedSize = unpackedSize;
  h.dataCrc = crc;
  return Rewrite(pending.partAt, pending.headerLength, h);
}

bool ArchiveWriter::WriteDirectory(const ArchiveEntry& entry) {
  FileHeader h = EntryHeader(entry);
  h.version = kVersionDirectory;
  h.directory = true;
  std::vector<uint8_t> bytes = BuildFileHeader(h);
  return MakeRoom(bytes.size(), true) && WriteBytes(bytes);
}

WriteResult ArchiveWriter::WriteFile(const ArchiveEntry& entry, InputStream* data,
                                     CopyObserver* observer, uint64_t* stored) {
  *stored = 0;
  PendingFile pending;
  FileHeader& h = pending.header;
  h = EntryHeader(entry);
  h.packedSize = h.unpackedSize = entry.size;
  h.largeSizes = NeedsLargeSizes(entry.size);

  // The CRC is known only after the data has gone by: the header is written
  // first with the CRC still 0 and rewritten in place at the end. Its length
  // cannot change on the way (largeSizes is fixed above).
  if (!StartPending(&pending)) return WriteResult::kWriteError;

  buffer_.resize(kCopyChunk);
  uint32_t crc = kCrcInit;
  uint64_t copied = 0;
  while (copied < entry.size) {
    uint64_t left = entry.size - copied;
    size_t want = left < kCopyChunk ? static_cast<size_t>(left) : kCopyChunk;
    int64_t got = data->Read(buffer_.data(), want);
    if (got < 0) return WriteResult::kReadError;
    if (got == 0) break;
    crc = Crc32Update(crc, buffer_.data(), static_cast<size_t>(got));
    if (!WriteData(&pending, buffer_.data(), static_cast<size_t>(got)))
      return WriteResult::kWriteError;
    copied += static_cast<uint64_t>(got);
    if (observer != nullptr) observer->OnCopied(static_cast<uint64_t>(got));
  }

  // The parts before the last, in volumes already closed, keep the size the
  // file had when it was started.
  if (copied != entry.size && pending.continued) return WriteResult::kReadError;
  if (!FinishPackedFile(pending, copied, ~crc)) return WriteResult::kWriteError;
  *stored = copied;
  return WriteResult::kOk;
}

bool ArchiveWriter::WriteEnd() { return WriteBytes(BuildEndHeader(NextEnd(false))); }

}  // namespace tavpack
