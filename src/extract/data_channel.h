// The one path of entry data: packed bytes leave the archive through
// ReadPacked (counted, CRC-checked per volume part, decrypted in 16-byte
// units, continued into the next volume), unpacked bytes reach the output
// file or a memory buffer through WriteUnpacked (CRC-checked). Progress and
// the abort check run once per read and per write.
//
// Borrows: the source archive, the destination file, the check header, the
// memory buffer and the cipher; owns nothing.
#pragma once

#include "unpack/unpack_io.h"
#include "util/types.h"

class ArchiveFile;
class DiskFile;
class BlockCipher;
struct FileBlock;

class DataChannel : public UnpackIo {
 public:
  DataChannel() { Reset(); }
  DataChannel(const DataChannel&) = delete;
  DataChannel& operator=(const DataChannel&) = delete;

  // Every field below to its start value; the cipher stays.
  void Reset();
  // Replaces only the references given.
  void SetEndpoints(ArchiveFile* newSource, DiskFile* newDestination);
  // version 0 (or an empty password) means no decryption. A version below
  // 29 sets no key.
  void SetDecryption(const char* password, uint32_t version, bool variant36, const uint8_t* salt);
  void SetMemoryOutput(uint8_t* buffer, uint32_t size);

  // count must be a multiple of 16 when the data is decrypted (the buffer
  // then holds the total rounded up to 16).
  int ReadPacked(uint8_t* buffer, int count) override;
  void WriteUnpacked(const uint8_t* data, size_t size) override;
  // Copies stored data: at most size bytes (none for a negative size) reach
  // the output, but all packed bytes are read.
  void CopyStored(int64_t size);

  // The cipher for encrypted data; null while none is available.
  BlockCipher* cipher = nullptr;

  bool memoryOutput;
  uint8_t* memoryCursor;
  uint32_t memoryRoom;
  int64_t packedRemaining;
  bool noOutput;    // counted and checked, not written
  bool unpackOnly;  // neither written nor checked
  ArchiveFile* source;
  DiskFile* destination;
  const FileBlock* checkHeader;  // null: the archive's current file header
  bool continuesInNextVolume;
  bool volumeSwitchFailed;
  int64_t archiveLength;
  int64_t packedRead;
  uint32_t unpackedCrc;
  uint32_t packedCrc;
  uint32_t fileCipherVersion;
};
