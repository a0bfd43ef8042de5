// The one path of entry data: packed bytes leave the archive through
// ReadPacked (counted, CRC-checked per volume part, decrypted in 16-byte
// units, continued into the next volume), unpacked bytes reach the output
// file or a memory buffer through WriteUnpacked (CRC-checked). Progress and
// the abort check run once per read and per write.
//
// Each entry's data is one pass: Begin takes everything the pass needs, the
// decoder (or CopyStored) moves the data, the accessors give the results,
// End lets go of the endpoints.
//
// Owns: the decryptor of entry data. Borrows: the source archive, the
// destination file, the header and the memory buffer.
#pragma once

#include "crypt/decryptor.h"
#include "unpack/unpack_io.h"
#include "util/types.h"

class ArchiveFile;
class DiskFile;
struct FileBlock;

// What one pass of entry data needs.
struct ChannelEntry {
  ArchiveFile* source = nullptr;  // positioned at the packed data
  // The header the data belongs to: its flags say whether the data is
  // encrypted (with its version and salt) and whether it goes on in the
  // next volume. Null: the source's current file header, which follows the
  // entry into its next volume.
  const FileBlock* header = nullptr;
  int64_t packedSize = 0;
  const char* password = nullptr;  // null or empty: no decryption
  DiskFile* destination = nullptr;  // null: the bytes go nowhere
  bool toMemory = false;            // instead into memory, at most memorySize bytes
  uint8_t* memory = nullptr;
  uint32_t memorySize = 0;
  bool noOutput = false;    // counted and checked, not written
  bool unpackOnly = false;  // neither written nor checked
};

class DataChannel : public UnpackIo {
 public:
  DataChannel() : cipher_(&decryptor_) { End(); }
  DataChannel(const DataChannel&) = delete;
  DataChannel& operator=(const DataChannel&) = delete;

  // Another cipher for encrypted data (tests); null: none, and encrypted
  // data then cannot be read. The channel keeps it across passes.
  void SetCipher(BlockCipher* cipher) { cipher_ = cipher; }
  // The length of the archive being read, for the progress of every pass
  // until the next call; 0 shows none.
  void SetProgressTotal(int64_t archiveLength) { archiveLength_ = archiveLength; }

  // Starts a pass: counters and CRCs from the start, the entry's decryption
  // keyed (a version below 29 has no key: its data reads as zeros).
  void Begin(const ChannelEntry& entry);
  // The pass is over: source and destination are let go, so that the
  // channel never points at objects that are gone.
  void End();

  // count must be a multiple of 16 when the data is decrypted (the buffer
  // then holds the total rounded up to 16).
  int ReadPacked(uint8_t* buffer, int count) override;
  void WriteUnpacked(const uint8_t* data, size_t size) override;
  // Copies stored data: at most size bytes (none for a negative size) reach
  // the output, but all packed bytes are read.
  void CopyStored(int64_t size);

  // Whether what went through is the data of that CRC field: never for data
  // cut short by a missing volume, even should it match.
  bool DataMatches(uint32_t dataCrc) const { return !volumeSwitchFailed_ && ~unpackedCrc_ == dataCrc; }
  bool VolumeSwitchFailed() const { return volumeSwitchFailed_; }
  // The CRC register over the unpacked bytes (not yet inverted).
  uint32_t UnpackedCrc() const { return unpackedCrc_; }
  // The CRC register over the packed bytes of a part that goes on in the
  // next volume.
  uint32_t PackedCrc() const { return packedCrc_; }
  int64_t PackedRead() const { return packedRead_; }
  int64_t PackedRemaining() const { return packedRemaining_; }
  // Bytes that reached the memory output.
  uint32_t MemoryDelivered() const { return memorySize_ - memoryRoom_; }
  // The encryption version in use for this pass, 0 for none.
  uint32_t CipherVersion() const { return cipherVersion_; }

 private:
  const FileBlock& Header() const;
  // The channel's half of a volume switch: the archive goes on with the
  // entry's next part, whose counters start afresh. false when it could not.
  bool ContinueInNextVolume();

  Decryptor decryptor_;
  BlockCipher* cipher_;
  int64_t archiveLength_ = 0;

  ArchiveFile* source_;
  const FileBlock* header_;
  DiskFile* destination_;
  bool memoryOutput_;
  uint8_t* memoryCursor_;
  uint32_t memorySize_;
  uint32_t memoryRoom_;
  bool noOutput_;
  bool unpackOnly_;
  bool continuesInNextVolume_;
  bool volumeSwitchFailed_;
  int64_t packedRemaining_;
  int64_t packedRead_;
  uint32_t unpackedCrc_;
  uint32_t packedCrc_;
  uint32_t cipherVersion_;
};
