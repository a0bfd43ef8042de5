// The open archive: finds the marker (also inside an executable), checks the
// main header, captures the archive flags, and reads one block header at a
// time on request, keeping the positions of the current and the next block.
//
// Owns: the header records of the last blocks read and, when none was passed,
// a key source of its own. Borrows: the key source passed at construction
// and the header cipher. Encrypted headers are read with that cipher and the
// key source's password; an archive with encrypted headers is not supported
// while either is missing (no password prompt is made here).
#pragma once

#include "archive/block_headers.h"
#include "archive/disk_file.h"
#include "archive/header_reader.h"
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

  BlockCipher* headerCipher = nullptr;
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
  bool CanDecryptHeaders() const;
  bool ZeroTailBeforePosition();
  // The error paths of ReadNextHeader; all return 0.
  size_t UnexpectedEnd(bool report);
  size_t CorruptHeader();
  void ReportFileHeaderCrc(FileBlock* header);

  KeySource ownKeys_;
  // Set while RecogniseArchive looks ahead: the headers read then are read
  // again by the walk that follows, which reports what is wrong with them.
  bool quiet_ = false;
};
