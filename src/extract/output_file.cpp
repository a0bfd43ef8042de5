#include "extract/output_file.h"

#include <cstring>

#include "archive/disk_file.h"
#include "platform/platform.h"
#include "report/errors.h"
#include "report/prompts.h"
#include "util/compare.h"
#include "util/fs.h"
#include "util/paths.h"
#include "util/text_format.h"

namespace {

constexpr int kTempNameStep = 123;
constexpr int kTempNameLimit = 10000;

void CopyName(char* out, const char* name) {
  size_t length = strnlen(name, kMaxPath - 1);
  std::memmove(out, name, length);
  out[length] = '\0';
}

// A typed name without a folder part names a file in the output's folder;
// one with a folder part stands for the whole output name.
void TakeRenamedName(char* name, const char* typed) {
  if (FileNamePart(typed) != typed) {
    CopyName(name, typed);
    return;
  }
  char* namePart = FileNamePart(name);
  size_t length = strnlen(typed, static_cast<size_t>(kMaxPath - 1 - (namePart - name)));
  std::memcpy(namePart, typed, length);
  namePart[length] = '\0';
}

// The first "rtmp%d" name in folder (0, 123, 246, ... below 10000) that does
// not exist; false when every one does.
bool FindFreeTempName(const char* folder, char* out) {
  for (int number = 0; number < kTempNameLimit; number += kTempNameStep) {
    FormatText(out, kMaxPath, "%srtmp%d", folder, number);
    if (!FileExists(out, nullptr)) return true;
  }
  return false;
}

}  // namespace

bool FreeShortName(const char* name, const wchar16* wide) {
  FoundEntry found;
  if (!FindOne(name, wide, &found) || found.name[0] == '\0' || found.shortName[0] == '\0') {
    return false;
  }
  const char* longPart = FileNamePart(found.name);
  if (CompareNoCase(longPart, found.shortName) == 0) return false;
  if (CompareNoCase(FileNamePart(name), found.shortName) != 0) return false;

  char folder[kMaxPath];
  GetFolderPart(name, folder);
  char temp[kMaxPath];
  if (!FindFreeTempName(folder, temp)) return false;
  char longName[kMaxPath];
  FormatText(longName, sizeof(longName), "%s%s", folder, longPart);
  if (!plat::MovePathA(longName, temp)) return false;

  // While the file is away its old alias is free: a placeholder takes it,
  // so that the file comes back under a new one.
  DiskFile placeholder;
  bool created = !FileExists(name, nullptr) && placeholder.Create(name, nullptr);
  bool restored = plat::MovePathA(temp, longName);
  if (created) placeholder.Delete();
  // The file must not stay under the temporary name: once the placeholder is
  // gone its long name is surely free again.
  if (!restored) {
    plat::MovePathA(temp, longName);
    return false;
  }
  return true;
}

bool CreateOutputFile(DiskFile* output, char* name, wchar16* wide, uint32_t dosTime,
                      uint32_t newSize, bool* userSkipped) {
  *userSkipped = false;
  bool shortNameTried = false;
  while (FileExists(name, wide)) {
    if (!shortNameTried) {
      shortNameTried = true;
      if (FreeShortName(name, wide)) continue;
    }
    char work[kMaxPath];
    CopyName(work, name);
    // A question that could not be shown keeps the existing file.
    ReplaceDecision decision = kDecisionSkip;
    AskReplace(&decision, work, newSize, dosTime);
    if (decision == kDecisionReplace) break;
    if (decision == kDecisionCancel) UserBreak();
    if (decision != kDecisionRename) {
      *userSkipped = true;
      return false;
    }
    TakeRenamedName(name, work);
    if (wide != nullptr) wide[0] = 0;
  }
  if (output != nullptr && output->Create(name, wide)) return true;
  ClearPathAttributes(name, wide);
  MakeFolders(name, wide, true);
  if (output != nullptr) return output->Create(name, wide);
  return DeletePath(name, wide);
}
