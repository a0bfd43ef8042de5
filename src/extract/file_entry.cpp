#include "extract/file_entry.h"

#include <cstring>

#include "archive/archive_file.h"
#include "archive/block_format.h"
#include "archive/disk_file.h"
#include "extract/extractor.h"
#include "extract/output_file.h"
#include "extract/selection.h"
#include "report/errors.h"
#include "report/log.h"
#include "report/prompts.h"
#include "report/texts.h"
#include "res/string_ids.h"
#include "util/charset.h"
#include "util/crc32.h"
#include "util/fs.h"
#include "util/nt_version.h"
#include "util/paths.h"

using namespace tav;

namespace {

constexpr uint32_t kPresetRatio = 2048;  // packed bytes can hardly unpack to more
constexpr uint64_t kPresetLimit = 100000000;

// What one file entry turns into, decided step by step.
struct EntryPlan {
  char name[kMaxPath];         // the working name: safe, relative, ANSI
  wchar16 nameWide[kMaxPath];  // the same from the Unicode name; empty without one
  bool matched = false;
  bool unicode = false;
  bool extract = false;
  bool unpackOnly = false;  // decoded to keep a solid stream whole, nothing written or checked
  bool noOutput = false;    // decoded and checked, nothing written
};

void CopyName(char* out, const char* name) {
  size_t length = strnlen(name, kMaxPath - 1);
  std::memmove(out, name, length);
  out[length] = '\0';
}

void AppendName(char* out, const char* name) {
  size_t length = std::strlen(out);
  size_t added = strnlen(name, kMaxPath - 1 - length);
  std::memcpy(out + length, name, added);
  out[length + added] = '\0';
}

void AppendWide(wchar16* out, const wchar16* name) {
  size_t length = WideLength(out);
  WideCopyN(out + length, name, kMaxPath - 1 - length);
  out[kMaxPath - 1] = 0;
}

// The names of the entry: the archived OEM name in ANSI, replaced by the
// Unicode name where that can be used and gives a creatable ANSI name, and
// both made safe, so that nothing leads out of the destination.
void TakeNames(FileBlock& header, EntryPlan* plan) {
  OemToAnsi(header.name, header.name);
  CopyName(plan->name, header.name);
  plan->nameWide[0] = 0;
  plan->unicode = (header.start.flags & kFileUnicodeName) && NtMajorVersion() != 0;
  if (plan->unicode) {
    MakeSafePathW(header.nameWide, plan->nameWide);
    // Nothing left of the Unicode name would name the destination itself.
    if (plan->nameWide[0] == 0) plan->unicode = false;
    char converted[kMaxPath];
    if (WideToAnsi(plan->nameWide, converted, kMaxPath) && IsCreatableName(converted)) {
      CopyName(plan->name, converted);
    }
  }
  MakeSafePath(plan->name, plan->name);
}

// The destination followed by the working names; the wide name stays empty
// for an entry without a Unicode name.
void BuildOutputNames(Extractor& x, const ExtractionSettings& settings, const EntryPlan& plan) {
  CopyName(x.outputName, settings.destination);
  AppendName(x.outputName, plan.name);
  x.outputNameWide[0] = 0;
  if (!plan.unicode) return;
  if (settings.destinationWide[0] != 0) {
    WideCopyN(x.outputNameWide, settings.destinationWide, kMaxPath - 1);
    x.outputNameWide[kMaxPath - 1] = 0;
  } else if (!AnsiToWide(settings.destination, x.outputNameWide, kMaxPath)) {
    x.outputNameWide[0] = 0;
  }
  AppendWide(x.outputNameWide, plan.nameWide);
}

void SetEntryTimes(const ExtractionSettings& settings, const FileBlock& header, DiskFile* open,
                   const char* name) {
  const TimeRecord* modification =
      settings.setModificationTime ? &header.modificationTime : nullptr;
  const TimeRecord* creation = settings.setCreationTime ? &header.creationTime : nullptr;
  const TimeRecord* access = settings.setAccessTime ? &header.accessTime : nullptr;
  if (open != nullptr) {
    open->SetTimes(modification, creation, access);
  } else {
    SetPathTimes(name, modification, creation, access);
  }
}

// A folder entry; a plain file in its way goes through the overwrite policy.
void MakeFolderEntry(Extractor& x, const ExtractionSettings& settings, const FileBlock& header) {
  ++x.filesExtracted;
  bool created = CreateDir(x.outputName, x.outputNameWide, header.attributes) == 0;
  bool exists = false;
  if (!created) {
    uint32_t attributes = GetPathAttributes(x.outputName, x.outputNameWide);
    if (attributes != plat::kInvalidAttributes && !IsDirectoryAttributes(attributes)) {
      bool skipped = false;
      CreateOutputFile(nullptr, x.outputName, x.outputNameWide, header.dosTime, header.unpackedLow,
                       &skipped);
    } else {
      exists = attributes != plat::kInvalidAttributes;
    }
    MakeFolders(x.outputName, x.outputNameWide, true);
    created = CreateDir(x.outputName, x.outputNameWide, header.attributes) == 0;
  }
  if (created) {
    x.lastFileDone = true;
  } else if (exists) {
    SetPathAttributes(x.outputName, x.outputNameWide, header.attributes);
    x.lastFileDone = true;
  } else {
    LogError(LoadText(kMsgCannotCreateFolder), x.outputName);
    SetExitCode(kExitCreate);
  }
  if (x.lastFileDone) SetEntryTimes(settings, header, nullptr, x.outputName);
}

// Creates the output file; when that fails for a name the system cannot
// take, tries once more with its invalid characters replaced.
bool OpenOutput(Extractor& x, const FileBlock& header, DiskFile* out) {
  bool skipped = false;
  if (CreateOutputFile(out, x.outputName, x.outputNameWide, header.dosTime, header.unpackedLow,
                       &skipped)) {
    return true;
  }
  if (skipped) return false;
  LogError(LoadText(kMsgCannotCreate), x.outputName);
  SetExitCode(kExitCreate);
  if (IsCreatableName(x.outputName)) return false;
  ReplaceInvalidChars(x.outputName, true);
  x.outputNameWide[0] = 0;
  MakeFolders(x.outputName, nullptr, true);
  if (CreateOutputFile(out, x.outputName, nullptr, header.dosTime, header.unpackedLow, &skipped)) {
    return true;
  }
  if (!skipped) LogError(LoadText(kMsgCannotCreate), x.outputName);
  return false;
}

int64_t ClampToInt64(uint64_t value) {
  return value > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(value);
}

// The packed data ends where the next block begins.
int64_t DataStart(const ArchiveFile& archive, size_t headerSize) {
  const int64_t packed = ClampToInt64(archive.fileHeader.packedSize);
  int64_t start = archive.nextBlockPosition - packed;
  // A position saturated by an absurd packed size says nothing.
  if (start < archive.currentBlockPosition) {
    start = archive.currentBlockPosition + static_cast<int64_t>(headerSize);
  }
  return start;
}

void BeginChannel(Extractor& x, const ExtractionSettings& settings, ArchiveFile& archive,
                  DiskFile* out, const EntryPlan& plan) {
  ChannelEntry entry;
  entry.source = &archive;
  // No header of its own: after a volume switch the archive's current
  // header is the entry's next part.
  entry.packedSize = ClampToInt64(archive.fileHeader.packedSize);
  entry.password = settings.keys.password.Text();
  entry.destination = out;
  entry.noOutput = plan.noOutput;
  entry.unpackOnly = plan.unpackOnly;
  x.channel.Begin(entry);
}

// The file's length is set ahead when the sizes are plausible: it keeps the
// file in one piece on disk.
bool ShouldPresetLength(const Extractor& x, const ArchiveFile& archive, const EntryPlan& plan) {
  const FileBlock& header = archive.fileHeader;
  if (plan.noOutput || archive.brokenHeader) return false;
  if (header.packedSize <= header.unpackedSize / kPresetRatio) return false;
  return header.unpackedSize < kPresetLimit || x.archiveLength > ClampToInt64(header.packedSize);
}

void TransferData(Extractor& x, ArchiveFile& archive) {
  const FileBlock& header = archive.fileHeader;
  if (header.start.flags & kFileContinuedFromPrev) return;
  if (header.method == kMethodStored) {
    x.channel.CopyStored(ClampToInt64(header.unpackedSize));
  } else {
    x.decompressor.destSize = ClampToInt64(header.unpackedSize);
    x.decompressor.Decompress(header.version, (header.start.flags & kFileSolid) != 0);
  }
}

// Whether the data that went through the channel is the entry's. Data cut
// short by a missing volume is not, even should it match the CRC field.
bool CheckData(Extractor& x, const ArchiveFile& archive, const char* name) {
  // After a volume switch the current header is the entry's last part,
  // whose CRC field covers the whole file.
  const FileBlock& header = archive.fileHeader;
  if (x.channel.DataMatches(header.dataCrc)) return true;
  bool encrypted = (header.start.flags & kFileEncrypted) != 0;
  LogError(LoadText(encrypted ? kMsgEncryptedCrcFailed : kMsgCrcFailed), name);
  SetExitCode(kExitCrc);
  return false;
}

}  // namespace

bool ExtractFileEntry(Extractor& x, ExtractionSettings& settings, ArchiveFile& archive,
                      size_t headerSize) {
  x.lastFileDone = false;
  if (x.stopAtNextFile) return false;
  FileBlock& header = archive.fileHeader;
  const uint16_t flags = header.start.flags;
  const bool testing = settings.command == 'T';

  EntryPlan plan;
  TakeNames(header, &plan);
  plan.matched = SelectEntry(settings, header, nullptr) != 0;
  if (archive.IsVolumeLabel()) return true;
  if (flags & kFileVersionSuffix) plan.matched = false;
  archive.NormaliseAttributes();

  x.entryContinues = (flags & kFileContinuesInNext) != 0;
  archive.Seek(DataStart(archive, headerSize), 0);

  if (!plan.matched) {
    plan.unpackOnly = archive.solid;
    if (!archive.solid) {
      archive.SkipToNextBlock();
      return archive.IsOpen();
    }
  }
  if (!ReportFile(plan.name, plan.unpackOnly)) return false;

  if ((flags & kFileEncrypted) && !settings.keys.ObtainPassword(kPasswordForData, plan.name)) {
    LogError(LoadText(kMsgWrongPassword), plan.name);
    x.passwordRefused = true;
    return false;
  }
  BuildOutputNames(x, settings, plan);
  plan.extract = !plan.unpackOnly && !(flags & kFileContinuedFromPrev);
  if (header.method != kMethodStored && !Decompressor::DecodesVersion(header.version)) {
    LogError(LoadText(kMsgUnknownMethod), plan.name);
    plan.extract = false;
    SetExitCode(kExitWarning);
  }

  // A name of which nothing is left (".." alone) would name the destination
  // folder itself: that is never replaced, nor given the entry's attributes.
  if (plan.extract && plan.name[0] == '\0' && !testing) {
    LogError(LoadText(archive.IsDirectory() ? kMsgCannotCreateFolder : kMsgCannotCreate),
             x.outputName);
    SetExitCode(kExitCreate);
    plan.extract = false;
  }

  DiskFile out;
  if (archive.IsDirectory()) {
    // A folder entry has no data; stepping over what a damaged one claims
    // keeps it from being read as the next header.
    archive.SkipToNextBlock();
    if (!plan.extract) return archive.IsOpen();
    if (testing) {
      ++x.filesExtracted;
    } else {
      MakeFolderEntry(x, settings, header);
    }
    return archive.IsOpen();
  }

  if (plan.extract) {
    if (testing) {
      plan.noOutput = true;
    } else if (!OpenOutput(x, header, &out)) {
      plan.extract = false;
    }
  }
  if (!plan.extract && archive.solid) {
    plan.unpackOnly = plan.noOutput = plan.extract = true;
  }
  if (plan.extract) {
    if (!plan.unpackOnly) {
      if (out.IsDeviceOrPipe()) FatalWrite(x.outputName);
      ++x.filesExtracted;
    }
    BeginChannel(x, settings, archive, &out, plan);
    bool preset = ShouldPresetLength(x, archive, plan);
    if (preset) out.TruncateAt(ClampToInt64(header.unpackedSize));
    TransferData(x, archive);
    if (archive.IsOpen()) archive.SkipToNextBlock();

    bool dataGood = plan.unpackOnly || CheckData(x, archive, plan.name);
    if (!plan.noOutput && dataGood) {
      // Data that ended early must not leave the preset length behind,
      // padded out with zeros.
      if (preset) out.TruncateHere();
      SetEntryTimes(settings, archive.fileHeader, &out, nullptr);
      out.Close();
      out.SetAttributes(archive.fileHeader.attributes);
      x.lastFileDone = true;
    }
    // An output left open (bad data) is deleted with its object.
    bool switchFailed = x.channel.VolumeSwitchFailed();
    x.channel.End();
    if (switchFailed) return false;
  }
  if (!archive.IsOpen()) return false;
  if (!plan.extract) archive.SkipToNextBlock();
  return true;
}
