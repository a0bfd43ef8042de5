#include "archive/archive_file.h"

#include <cstring>

#include "archive/block_format.h"
#include "crypt/block_cipher.h"
#include "report/errors.h"
#include "report/log.h"
#include "report/texts.h"
#include "res/string_ids.h"
#include "util/charset.h"
#include "util/crc32.h"
#include "util/grow_array.h"

using namespace tav;

namespace {

constexpr size_t kMarkerSearchBuffer = 0x80000;
static_assert(kMarkerSearchLimit == kMarkerSearchBuffer - 16, "the scan reads 16 bytes less");
constexpr unsigned kBreakCheckEvery = 128;
constexpr char kUnknownName[] = "???";
constexpr char kBrokenSubBlockSuffix[] = "- ???";

// The installer module scans its own file for the marker, so the marker must
// never stand in the module's bytes as such: it is kept masked here and
// compared byte by byte.
constexpr uint8_t kMarkerMask = 0xA5;
struct MaskedMarker {
  uint8_t bytes[kMarkerSize];
};
constexpr MaskedMarker MaskMarker() {
  MaskedMarker out = {};
  for (size_t i = 0; i < kMarkerSize; ++i) out.bytes[i] = static_cast<uint8_t>(kMarker[i] ^ kMarkerMask);
  return out;
}
constexpr MaskedMarker kMaskedMarker = MaskMarker();

bool IsMarker(const uint8_t* p) {
  for (size_t i = 0; i < kMarkerSize; ++i) {
    if (static_cast<uint8_t>(p[i] ^ kMarkerMask) != kMaskedMarker.bytes[i]) return false;
  }
  return true;
}

// Index of the first complete marker in data, or -1.
int64_t SearchMarker(const uint8_t* data, size_t size) {
  if (size < kMarkerSize) return -1;
  const uint8_t* end = data + size - kMarkerSize + 1;
  for (const uint8_t* p = data; p < end; ++p) {
    p = static_cast<const uint8_t*>(memchr(p, kMarker[0], static_cast<size_t>(end - p)));
    if (p == nullptr) return -1;
    if (IsMarker(p)) return p - data;
  }
  return -1;
}

// Block positions add sizes a damaged header may set to anything; they
// saturate instead of wrapping around.
int64_t AddToPosition(int64_t position, uint64_t amount) {
  uint64_t room = static_cast<uint64_t>(INT64_MAX - position);
  return amount >= room ? INT64_MAX : position + static_cast<int64_t>(amount);
}

void AppendToName(char* name, const char* suffix) {
  size_t length = strlen(name);
  size_t room = kMaxPath - 1 - length;
  strncat(name, suffix, room);
}

}  // namespace

ArchiveFile::ArchiveFile(KeySource* passedKeys)
    : headerCipher(&headerDecryptor_), keys(passedKeys != nullptr ? passedKeys : &ownKeys_) {
  ClearMainBlock(&mainHeader);
  ClearFileBlock(&fileHeader);
  ClearEndBlock(&endHeader);
  ClearFileBlock(&subHeader);
  InitCrcTables();
}

ArchiveFile::~ArchiveFile() = default;

bool ArchiveFile::OpenArchive(const char* name, const wchar16* wideName) {
  if (!OpenOrReport(name, wideName)) return false;
  if (RecogniseArchive(false)) return true;
  ReportError(LoadText(kMsgNotArchive));
  Close();
  return false;
}

void ArchiveFile::RecogniseNextVolume() {
  if (RecogniseArchive(true)) return;
  ReportError(LoadText(kMsgNotArchive));
  FatalExit(kExitFatal);
}

// The marker is at the start of the file, or, in a self-extracting
// executable, anywhere in the 524272 bytes after the first 7; never at
// offsets 1 to 6.
bool ArchiveFile::FindMarker() {
  int64_t start = Tell();
  uint8_t head[kMarkerSize];
  if (Read(head, kMarkerSize) < static_cast<int>(kMarkerSize)) return false;
  if (IsMarker(head)) {
    startOffset = start;
    return true;
  }
  GrowArray<uint8_t> buffer(kMarkerSearchBuffer);
  int64_t scanStart = Tell();
  int got = Read(buffer.Data(), kMarkerSearchLimit);
  if (got <= 0) return false;
  int64_t index = SearchMarker(buffer.Data(), static_cast<size_t>(got));
  if (index < 0) return false;
  startOffset = scanStart + index;
  Seek(startOffset, 0);
  return Read(head, kMarkerSize) == static_cast<int>(kMarkerSize) && IsMarker(head);
}

bool ArchiveFile::RecogniseArchive(bool enableBroken) {
  encryptedHeaders = false;
  currentBlockPosition = nextBlockPosition = 0;  // nothing of a previous volume counts
  if (!FindMarker()) return false;

  quiet_ = true;
  size_t mainSize = ReadNextHeader();
  quiet_ = false;
  if (mainSize == 0) {
    ReportError(LoadText(kMsgArchiveHeaderCorrupt));
    return false;
  }
  SkipToNextBlock();
  // A block of another type cannot stand in for the main header, damaged
  // or not: its fields would be taken for the archive's.
  if (currentBlockType != kBlockMain) {
    ReportError(LoadText(kMsgArchiveHeaderCorrupt));
    return false;
  }
  if (computedHeaderCrc != mainHeader.start.headerCrc) {
    ReportError(LoadText(kMsgArchiveHeaderCorrupt));
    if (!enableBroken) return false;
  }

  uint16_t flags = mainHeader.start.flags;
  volume = (flags & kMainVolume) != 0;
  solid = (flags & kMainSolid) != 0;
  comment = (flags & kMainOldComment) != 0;
  encryptedHeaders = (flags & kMainEncryptedHeaders) != 0;

  if (mainHeader.encryptionVersion > kMaxEncryptionVersion) {
    SetExitCode(kExitWarning);
    return false;
  }
  // With encrypted headers the look-ahead reads the first of them, so the
  // password is asked for here, and a wrong one closes the archive (112).
  LookAheadForComment();
  return true;
}

// A "CMT" sub-block before the first file also marks a comment. The file
// position and the two block positions are left as they were; the header
// records keep what the look-ahead read.
void ArchiveFile::LookAheadForComment() {
  SavedPosition saved(*this);
  int64_t savedCurrent = currentBlockPosition;
  int64_t savedNext = nextBlockPosition;
  quiet_ = true;
  while (ReadNextHeader() != 0 && currentBlockType == kBlockSub) {
    if (strcmp(subHeader.name, kSubComment) == 0) comment = true;
    SkipToNextBlock();
  }
  quiet_ = false;
  saved.Restore();
  currentBlockPosition = savedCurrent;
  nextBlockPosition = savedNext;
}

void ArchiveFile::ObtainHeaderPassword() {
  if (keys->ObtainPassword(kPasswordForHeaders, Name())) return;
  // Nothing can be read without it: the run ends as a user break.
  Close();
  UserBreak();
}

size_t ArchiveFile::UnexpectedEnd(bool report) {
  if (report && !quiet_) {
    ReportError(LoadText(kMsgUnexpectedEnd));
    SetExitCode(kExitWarning);
  }
  return 0;
}

size_t ArchiveFile::CorruptHeader() {
  brokenHeader = true;
  if (!quiet_) {
    ReportError(LoadText(kMsgFileHeaderCorrupt), kUnknownName);
    SetExitCode(kExitCrc);
  }
  return 0;
}

void ArchiveFile::ReportFileHeaderCrc(FileBlock* header) {
  if (header->start.type == kBlockSub) AppendToName(header->name, kBrokenSubBlockSuffix);
  brokenHeader = true;
  if (quiet_) return;
  SetExitCode(kExitWarning);
  ReportError(LoadText(kMsgFileHeaderCorrupt), OemToAnsiStatic(header->name));
}

bool ArchiveFile::ZeroTailBeforePosition() {
  SavedPosition saved(*this);
  int64_t here = Tell();
  if (here < static_cast<int64_t>(kBlockStartSize)) return false;
  Seek(here - static_cast<int64_t>(kBlockStartSize), 0);
  uint8_t tail[kBlockStartSize];
  if (Read(tail, kBlockStartSize) != static_cast<int>(kBlockStartSize)) return false;
  for (uint8_t b : tail) {
    if (b != 0) return false;
  }
  return true;
}

size_t ArchiveFile::ReadNextHeader() {
  // A wrong password closes the archive; whoever reads on finds its end.
  if (!IsOpen()) return 0;
  currentBlockPosition = Tell();
  BlockCipher* cipher = nullptr;
  if (encryptedHeaders &&
      currentBlockPosition >= startOffset + static_cast<int64_t>(kFirstEncryptedBlockOffset)) {
    if (Read(headerSalt, kSaltSize) < static_cast<int>(kSaltSize)) return 0;
    ObtainHeaderPassword();
    headerCipher->SetKey(keys->password.Text(), headerSalt,
                         mainHeader.encryptionVersion >= kVersionLzAlt);
    cipher = headerCipher;
  }
  HeaderReader reader(this, cipher);

  size_t got = reader.Read(kBlockStartSize);
  if (got < kBlockStartSize) {
    // Nothing at all is the normal end, unless a recorded position says the
    // archive went on; a partial block start always means it was cut.
    int64_t length = Length();
    bool beyond = currentBlockPosition > length || nextBlockPosition > length;
    return UnexpectedEnd(got > 0 || beyond);
  }
  ParseBlockStart(reader, &block);

  enum { kWhole, kCut, kCorrupt } verdict = kWhole;
  bool fieldsOnly = false;
  FileBlock* fileBlock = nullptr;
  if (block.headerSize < kBlockStartSize) {
    verdict = kCorrupt;
  } else {
    bool shortRead = block.type == kBlockOldComment ||
                     (block.type == kBlockMain && (block.flags & kMainOldComment));
    size_t rest =
        shortRead ? kShortHeaderRead - kBlockStartSize : block.headerSize - kBlockStartSize;
    if (reader.Read(rest) < rest) verdict = kCut;
  }
  if (verdict == kWhole) {
    nextBlockPosition = AddToPosition(currentBlockPosition, block.headerSize);
    switch (block.type) {
      case kBlockMain:
        ParseMainBlock(reader, block, &mainHeader);
        break;
      case kBlockFile:
      case kBlockSub:
        fileBlock = block.type == kBlockFile ? &fileHeader : &subHeader;
        ParseFileBlock(reader, block, fileBlock);
        nextBlockPosition = AddToPosition(nextBlockPosition, fileBlock->packedSize);
        fieldsOnly = (block.flags & kFileCrcFieldsOnly) != 0;
        break;
      case kBlockEnd:
        ParseEndBlock(reader, block, &endHeader);
        break;
      case kBlockOldComment:
        break;
      default:
        if (block.flags & kFlagLongBlock) {
          nextBlockPosition = AddToPosition(nextBlockPosition, ParseLongBlockDataSize(reader));
        }
        break;
    }
    // A header too small for the fields its flags announce. The main header
    // is judged by its CRC alone (missing fields read as 0).
    if (reader.Overrun() && block.type != kBlockMain) verdict = kCorrupt;
  }

  computedHeaderCrc = reader.Crc(fieldsOnly);
  currentBlockType = block.type;
  bool crcMatches = computedHeaderCrc == block.headerCrc;

  if (cipher != nullptr) {
    // A wrong password shows as a CRC mismatch of the first encrypted header,
    // whatever its decrypted size and fields look like; the tail of an
    // encrypted end block may legitimately not match.
    bool zeroTailEnd = verdict == kWhole && block.type == kBlockEnd &&
                       (block.flags & kEndEncryptedZeroTail) && ZeroTailBeforePosition();
    if (!crcMatches && !zeroTailEnd) {
      ReportError(LoadText(kMsgEncryptedCrcFailed), Name());
      Close();
      brokenHeader = true;
      SetExitCode(kExitCrc);
      return 0;
    }
  }
  if (verdict == kCut) return UnexpectedEnd(true);
  if (verdict == kCorrupt) return CorruptHeader();

  if (cipher != nullptr) {
    nextBlockPosition =
        AddToPosition(nextBlockPosition, kSaltSize + reader.Held() - reader.Count());
  } else if (fileBlock != nullptr && !crcMatches) {
    // Decrypted headers never get here with a mismatch; plain ones are only
    // reported, and the walk goes on.
    ReportFileHeaderCrc(fileBlock);
  }

  if (nextBlockPosition <= currentBlockPosition) return CorruptHeader();
  return reader.Count();
}

// A next block beyond the end of the file (a cut archive, or sizes from a
// damaged header) is sought at the end: the next read finds nothing there
// and reports the unexpected end from the recorded position, while a seek
// far beyond what the file system allows would be a fatal error.
void ArchiveFile::SkipToNextBlock() {
  int64_t length = Length();
  Seek(nextBlockPosition < length ? nextBlockPosition : length, 0);
}

size_t ArchiveFile::FindBlockOfType(uint8_t type) {
  for (unsigned headers = 1;; ++headers) {
    if (headers % kBreakCheckEvery == 0) BreakCheck();
    size_t size = ReadNextHeader();
    if (size == 0) return 0;
    if (currentBlockType == type) return size;
    if (currentBlockType == kBlockEnd) return 0;
    SkipToNextBlock();
  }
}

size_t ArchiveFile::FindSubBlock(const char* name) {
  for (;;) {
    size_t size = FindBlockOfType(kBlockSub);
    if (size == 0) return 0;
    if (strcmp(subHeader.name, name) == 0) return size;
    SkipToNextBlock();
  }
}

bool ArchiveFile::IsDirectory() const {
  return (fileHeader.start.flags & kFileDictionaryMask) == kFileDirectory;
}

bool ArchiveFile::IsVolumeLabel() const {
  return fileHeader.hostSystem < kHostFirstReplaced && (fileHeader.attributes & kAttrVolumeLabel);
}

void ArchiveFile::NormaliseAttributes() {
  if (fileHeader.hostSystem >= kHostFirstReplaced) {
    fileHeader.attributes = IsDirectory() ? 0x10 : 0x20;
  }
}
