#include "archive/volumes.h"

#include <cstring>

#include "archive/archive_file.h"
#include "archive/block_format.h"
#include "report/log.h"
#include "report/prompts.h"
#include "report/texts.h"
#include "res/string_ids.h"
#include "util/compare.h"
#include "util/paths.h"

using namespace tav;

namespace {

// A front end that answers every question with "try again" must not keep
// the switch going for ever.
constexpr int kMaxVolumeQuestions = 1000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Replaces name[at, end) by text when the result fits a kMaxPath buffer.
bool ReplaceTail(char* name, size_t at, const char* text) {
  size_t length = strlen(text);
  if (at + length >= kMaxPath) return false;
  memcpy(name + at, text, length + 1);
  return true;
}

// name.t00 after name.tav; t09 -> t10, t99 -> u00: the two digits after the
// extension's first character count up, the carry going on into the
// characters to their left; a carry that would reach the dot turns the
// digit into "A" instead.
bool NextOldStyleName(char* name, size_t dot) {
  const size_t length = strlen(name);
  if (length >= dot + 4 && IsDigit(name[dot + 2]) && IsDigit(name[dot + 3])) {
    for (size_t i = dot + 3; i > dot; --i) {
      if (name[i] != '9') {
        ++name[i];
        break;
      }
      if (i - 1 == dot) {
        name[i] = 'A';
        break;
      }
      name[i] = '0';
    }
    return true;
  }
  if (length < dot + 2) return false;  // ".": made "tav" before
  return ReplaceTail(name, dot + 2, "00");
}

enum CountResult { kCounted, kNoNumber, kNoRoom };

// name.part1.tav -> name.part2.tav, part9 -> part10. The number counted up
// is the last one of the file-name part; in a part like "1of3" the earlier
// number counts, when it lies after the name's first dot. Only the
// file-name part is searched: a digit in a folder name is never changed.
CountResult NextNewStyleName(char* name, size_t nameStart) {
  size_t end = strlen(name);
  size_t last = end;
  while (last > nameStart && !IsDigit(name[last - 1])) --last;
  if (last == nameStart) return kNoNumber;
  size_t digit = last - 1;
  size_t runStart = digit;
  while (runStart > nameStart && IsDigit(name[runStart - 1])) --runStart;
  const char* firstDot = strchr(name + nameStart, '.');
  for (size_t i = runStart; i > nameStart && name[i - 1] != '.'; --i) {
    if (IsDigit(name[i - 1])) {
      if (firstDot != nullptr && name + (i - 1) > firstDot) digit = i - 1;
      break;
    }
  }
  for (size_t i = digit;; --i) {
    if (name[i] != '9') {
      ++name[i];
      return kCounted;
    }
    name[i] = '0';
    if (i == nameStart || !IsDigit(name[i - 1])) {
      // No digit left to carry into: the run grows by a "1" in front.
      if (end + 1 >= kMaxPath) return kNoRoom;
      memmove(name + i + 1, name + i, end - i + 1);
      name[i] = '1';
      return kCounted;
    }
  }
}

bool IsContinuationOf(const FileBlock& part, const char* entryName) {
  return (part.start.flags & kFileContinuedFromPrev) && strcmp(part.name, entryName) == 0;
}

// What the switch needs to know of the entry it continues.
struct SwitchPoint {
  uint8_t blockType;  // file, sub-block, or the end block
  bool split;         // an entry whose data goes on in the next volume
  char entryName[kMaxPath];
};

// Whether the file holds the continuation of the entry: looked at through
// an archive object of its own, so that a wrong volume leaves nothing of
// itself in the one being switched. A file that is no archive at all ends
// the process.
bool HoldsContinuation(ArchiveFile& archive, const char* name, const SwitchPoint& point) {
  ArchiveFile probe(archive.keys);
  probe.headerCipher = archive.headerCipher;
  if (!probe.Open(name, nullptr, false, false)) return false;
  probe.RecogniseNextVolume();
  if (probe.FindBlockOfType(point.blockType) == 0) return false;
  return IsContinuationOf(point.blockType == kBlockSub ? probe.subHeader : probe.fileHeader,
                          point.entryName);
}

// Opens the next volume into the archive, never the volume being left, and
// for an entry that runs on only a volume that holds its continuation; the
// archive then stands at the continuation's header.
bool OpenVolume(ArchiveFile& archive, const char* name, const char* previous,
                const SwitchPoint& point) {
  if (CompareNoCase(name, previous) == 0) return false;
  if (point.split && !HoldsContinuation(archive, name, point)) return false;
  if (!archive.Open(name, nullptr, false, false)) return false;
  archive.RecogniseNextVolume();
  if (point.split) archive.FindBlockOfType(point.blockType);
  return true;
}

}  // namespace

bool MakeNextVolumeName(char* name, bool oldStyle) {
  char next[kMaxPath];
  size_t length = strlen(name);
  if (length >= kMaxPath) return false;
  memcpy(next, name, length + 1);
  const size_t nameStart = static_cast<size_t>(FileNamePart(next) - next);
  const char* extension = GetExtension(next);
  size_t dot;
  if (extension == nullptr) {
    dot = length;
    if (!ReplaceTail(next, dot, ".tav")) return false;
  } else {
    dot = static_cast<size_t>(extension - next);
    const char* after = extension + 1;
    if (*after == '\0' || CompareNoCase(after, "exe") == 0 || CompareNoCase(after, "sfx") == 0) {
      if (!ReplaceTail(next, dot + 1, "tav")) return false;
    }
  }
  // A name of the new scheme without any number to count up is given the
  // old scheme's next name, the one the switch tries after it anyway.
  CountResult counted = oldStyle ? kNoNumber : NextNewStyleName(next, nameStart);
  if (counted == kNoRoom) return false;
  if (counted == kNoNumber && !NextOldStyleName(next, dot)) return false;
  memcpy(name, next, strlen(next) + 1);
  return true;
}

bool OpenNextVolume(ArchiveFile& archive) {
  SwitchPoint point;
  point.blockType = archive.currentBlockType;
  const FileBlock& entry = point.blockType == kBlockSub ? archive.subHeader : archive.fileHeader;
  point.split = (point.blockType == kBlockFile || point.blockType == kBlockSub) &&
                (entry.start.flags & kFileContinuesInNext) != 0;
  memcpy(point.entryName, entry.name, sizeof(point.entryName));
  point.entryName[kMaxPath - 1] = '\0';

  char previous[kMaxPath];
  wchar16 previousWide[kMaxPath];
  memcpy(previous, archive.Name(), sizeof(previous));
  memcpy(previousWide, archive.WideName(), sizeof(previousWide));
  const bool oldStyle = !(archive.mainHeader.start.flags & kMainNewVolumeNames);
  char next[kMaxPath];
  memcpy(next, previous, sizeof(next));
  if (!MakeNextVolumeName(next, oldStyle)) {
    // A name that does not fit names no volume: nothing has been closed.
    ReportError(LoadText(kMsgVolumeAbsent));
    return false;
  }
  const int64_t position = archive.Tell();
  archive.Close();

  bool opened = OpenVolume(archive, next, previous, point);
  if (!opened) {
    // Volumes named by the other scheme are found too, once.
    char oldName[kMaxPath];
    memcpy(oldName, previous, sizeof(oldName));
    if (!oldStyle && MakeNextVolumeName(oldName, true) &&
        OpenVolume(archive, oldName, previous, point)) {
      memcpy(next, oldName, sizeof(next));
      opened = true;
    }
  }
  for (int questions = 0; !opened && questions < kMaxVolumeQuestions; ++questions) {
    if (!AskNextVolume(next)) break;
    opened = OpenVolume(archive, next, previous, point);
  }
  if (!opened) {
    ReportError(LoadText(kMsgVolumeAbsent));
    archive.Open(previous, previousWide, false, false);
    archive.Seek(position, 0);
    return false;
  }

  LogMessage(LoadText(kMsgExtractingFrom), FileNamePart(next));
  if (!point.split) archive.ReadNextHeader();
  if (archive.currentBlockType == kBlockFile) {
    archive.NormaliseAttributes();
    // The data ends where the next block begins; a packed size larger than
    // the block says nothing, and the data is taken to follow the header.
    const uint64_t packed = archive.fileHeader.packedSize;
    const int64_t blockLength = archive.nextBlockPosition - archive.currentBlockPosition;
    archive.Seek(packed <= static_cast<uint64_t>(blockLength)
                     ? archive.nextBlockPosition - static_cast<int64_t>(packed)
                     : archive.currentBlockPosition + archive.block.headerSize,
                 0);
  }
  return true;
}
