// The open archive: finds the marker (also inside an executable), checks the
// main header, captures the archive flags, and reads one block header at a
// time on request, keeping the positions of the current and the next block.
//
// Owns: the header records of the last blocks read, the decryptor of
// encrypted headers and, when none was passed, a key source of its own.
// Borrows: the key source passed at construction. Encrypted headers are read
// with the header cipher (its own decryptor unless a test put another in)
// and the key source's password, which the first of them asks for when none
// is held yet.
#pragma once

#include "archive/block_headers.h"
#include "archive/disk_file.h"
#include "archive/header_reader.h"
#include "crypt/decryptor.h"
#include "crypt/key_source.h"
#include "util/types.h"

class BlockCipher;

class ArchiveFile : public DiskFile, private ByteSource {
 public:
  explicit ArchiveFile(KeySource* keys = nullptr);
  ~ArchiveFile() override;

  // OpenOrReport, then RecogniseArchive (damaged main header not accepted);
  // an unrecognised file gives message 120 and is closed.
  bool OpenArchive(const char* name, const wchar16* wideName);
  // Finds the marker and reads the main header of the file just opened;
  // leaves the file at the block after the main header.
  bool RecogniseArchive(bool enableBroken);
  // For a next volume, which must be an archive: otherwise message 120 and
  // the fatal exit with exit code 2.
  void RecogniseNextVolume();
  // Reads the block header at the current file position; returns the count
  // of header bytes read, 0 at the end of the archive or on an error.
  size_t ReadNextHeader();
  void SkipToNextBlock();
  // Reads headers until one of the type; 0 at the end of the file or at an
  // end-of-archive block when another type is sought.
  size_t FindBlockOfType(uint8_t type);
  // Reads headers until a sub-block of exactly that name; 0 at the end.
  size_t FindSubBlock(const char* name);

  // About the file header last read.
  bool IsDirectory() const;
  bool IsVolumeLabel() const;
  // Hosts 3 and above: 0x10 for a directory entry, else 0x20.
  void NormaliseAttributes();

  BlockCipher* headerCipher;  // never null
  uint8_t headerSalt[8] = {};
  KeySource* keys;  // never null

  uint8_t currentBlockType = 0;
  BlockStart block = {};  // the block just read
  MainBlock mainHeader;
  FileBlock fileHeader;
  EndBlock endHeader;
  FileBlock subHeader;
  int64_t currentBlockPosition = 0;
  int64_t nextBlockPosition = 0;
  bool solid = false;
  bool volume = false;
  bool comment = false;
  bool encryptedHeaders = false;
  int64_t startOffset = 0;
  bool brokenHeader = false;
  uint16_t computedHeaderCrc = 0;

 private:
  int ReadBytes(void* buffer, uint32_t size) override { return Read(buffer, size); }
  bool FindMarker();
  void LookAheadForComment();
  // The password for encrypted headers, asked when none is held; without
  // one the archive is closed and the process ends (user break).
  void ObtainHeaderPassword();
  bool ZeroTailBeforePosition();
  // The error paths of ReadNextHeader; all return 0.
  size_t UnexpectedEnd(bool report);
  size_t CorruptHeader();
  void ReportFileHeaderCrc(FileBlock* header);

  KeySource ownKeys_;
  Decryptor headerDecryptor_;
  // Set while RecogniseArchive looks ahead: the headers read then are read
  // again by the walk that follows, which reports what is wrong with them.
  bool quiet_ = false;
};
