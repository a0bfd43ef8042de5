#include "shell/actions.h"

#include <cstring>

#include "platform/platform.h"
#include "report/run_state.h"
#include "shell/dialog_port.h"
#include "util/charset.h"
#include "util/compare.h"
#include "util/fs.h"
#include "util/nt_version.h"
#include "util/paths.h"
#include "util/text_format.h"

namespace {

constexpr const char kTempFolderPrefix[] = "TavSFX";
constexpr uint32_t kIdleWaitMs = 2000;
constexpr uint32_t kEndPollMs = 100;
constexpr uint32_t kPauseSetupTempModeMs = 7000;
constexpr uint32_t kPausePresetupMs = 200;
constexpr uint32_t kPauseOtherMs = 1000;
// Numbers tried for a free leftover name before Delete gives up on a file.
constexpr int kMaxLeftoverNumber = 100000;

// Appends text to buffer (of size bytes) as far as it fits.
void AppendCut(char* buffer, size_t size, const char* text) {
  size_t length = strlen(buffer);
  size_t add = strlen(text);
  if (length + add > size - 1) add = size - 1 - length;
  memcpy(buffer + length, text, add);
  buffer[length + add] = 0;
}

// Waits for the started program with the start dialog hidden; the window
// messages that arrive meanwhile are dropped, so the dialog cannot react.
void WaitForProgram(plat::ProcessHandle process) {
  DialogWindow dialog = g_run.startDialogWindow;
  bool hidden = false;
  if (dialog != nullptr && CurrentDialogs().IsShown(dialog)) {
    CurrentDialogs().Show(dialog, false);
    hidden = true;
  }
  plat::WaitProgramIdle(process, kIdleWaitMs);
  while (!plat::WaitProgramEnd(process, kEndPollMs)) plat::DiscardWindowMessage();
  if (hidden) CurrentDialogs().Show(dialog, true);
}

// The first "<name>.<n>.tmp" that does not exist; false when none fits.
bool FreeLeftoverName(const char* name, char* out) {
  for (int n = 0; n < kMaxLeftoverNumber; n++) {
    if (FormatText(out, kMaxPath, "%s.%d.tmp", name, n) >= kMaxPath - 1) return false;
    if (!FileExists(out, nullptr)) return true;
  }
  return false;
}

// A file Delete could not remove (in use): out of the way under a free
// name, and gone at the next restart on NT-class systems.
void RenameLeftover(const char* name) {
  char leftover[kMaxPath];
  if (!FreeLeftoverName(name, leftover) || !plat::MovePathA(name, leftover)) return;
  if (NtMajorVersion() != 0) plat::RemoveAtRestartA(leftover);
}

}  // namespace

bool IsRootFolder(const char* folder) {
  char root[kMaxPath];
  PathRoot(folder, root);
  AddTrailingBackslash(root);
  const size_t length = strlen(folder);
  return length < 4 || length <= strlen(root);
}

void SplitProgramCommand(char* command, const char* passThrough, ProgramCommand* out) {
  if (passThrough[0] != 0) {
    if (passThrough[0] != ' ') AppendCut(command, kScriptLineSize, " ");
    AppendCut(command, kScriptLineSize, passThrough);
  }
  out->parameters = nullptr;
  for (char* p = command; *p != 0; p++) {
    if (*p == '"') {
      char* close = strchr(p + 1, '"');
      if (close != nullptr) {
        *close = 0;
        out->parameters = close + 1;
      }
      break;
    }
    if (*p == ' ') {
      *p = 0;
      out->parameters = p + 1;
      break;
    }
  }
  out->file = command[0] == '"' ? command + 1 : command;
  out->verb = HasExtension(out->file, "inf") ? "Install" : nullptr;
}

void RunProgram(char* command, bool presetup) {
  ProgramCommand request;
  SplitProgramCommand(command, g_run.passThroughArgs, &request);
  // A name too long for a path can name no file; it is passed on as it is.
  const bool fits = strlen(request.file) < static_cast<size_t>(kMaxPath) - 4;
  char fullName[kMaxPath];
  const char* file = request.file;
  if (fits && FileExists(request.file, nullptr)) {
    GetFullPath(request.file, fullName);
    file = fullName;
  } else if (presetup) {
    char withExe[kMaxPath];
    if (!fits || FormatText(withExe, sizeof(withExe), "%s.exe", request.file) <= 0 ||
        !FileExists(withExe, nullptr)) {
      return;
    }
  }
  plat::ProcessHandle process = plat::kNoProcess;
  if (!plat::StartProgram(file, request.parameters, request.verb, false, &process)) {
    // Once more from the very first character of the command, letting the
    // system explain a failure in its own words.
    if (!plat::StartProgram(command, request.parameters, request.verb, true, &process)) return;
  }
  if ((g_run.tempMode || presetup) && process != plat::kNoProcess) WaitForProgram(process);
  plat::CloseProgram(process);
  if (!HasExtension(request.file, "exe")) {
    // A program started through another one (a document, a script) may
    // still be starting; give it a moment before the next step.
    plat::SleepMs(presetup           ? kPausePresetupMs
                  : g_run.tempMode   ? kPauseSetupTempModeMs
                                     : kPauseOtherMs);
  }
}

void NewTempFolderName(char* out) {
  char temp[kMaxPath];
  if (!plat::TempFolderA(temp, sizeof(temp))) temp[0] = 0;
  if (temp[0] != 0 && !IsPathSeparator(static_cast<unsigned char>(*LastCharacter(temp)))) {
    AddTrailingBackslash(temp);
  }
  for (int n = 0;; n++) {
    FormatText(out, kMaxPath, "%s%s%d", temp, kTempFolderPrefix, n);
    if (plat::GetAttributesA(out) == plat::kInvalidAttributes) return;
  }
}

void RemoveTempFolder() {
  char current[kMaxPath];
  if (!plat::CurrentFolderA(current, sizeof(current))) return;
  if (g_run.tempModeDeclined) return;
  if (CompareNoCaseN(FileNamePart(current), kTempFolderPrefix, strlen(kTempFolderPrefix)) != 0) {
    return;
  }
  plat::SetCurrentFolderA("..");
  plat::DeleteTree(current);
}

void DeleteMatching(const char* mask) {
  char current[kMaxPath];
  if (!plat::CurrentFolderA(current, sizeof(current))) return;
  char pattern[kMaxPath];
  memcpy(pattern, current, strlen(current) + 1);
  AddTrailingBackslash(pattern);
  if (strlen(pattern) + strlen(mask) >= static_cast<size_t>(kMaxPath)) return;
  AppendCut(pattern, sizeof(pattern), mask);
  const bool wildcard = strpbrk(mask, "*?") != nullptr;
  FileSearch search;
  SetMask(&search, pattern);
  FoundEntry entry;
  while (NextEntry(&search, &entry)) {
    plat::SetAttributesA(entry.name, 0);
    if (entry.isDirectory && NtMajorVersion() != 4) {
      // A wildcard never empties a drive: the whole command ends at the
      // first folder it meets there.
      if (wildcard && IsRootFolder(current)) return;
      plat::DeleteTree(entry.name);
    }
    if (FileExists(entry.name, nullptr) && !plat::RemoveFileA(entry.name)) RenameLeftover(entry.name);
  }
}

void SavedPathValueName(const char* defaultPath, char* out) {
  // By characters, so that a trail byte 0x5C of a two-byte character stays.
  size_t n = 0;
  for (const char* p = defaultPath; *p != 0;) {
    const char* next = NextChar(p);
    const size_t width = static_cast<size_t>(next - p);
    if (n + width > static_cast<size_t>(kMaxPath) - 1) break;
    if (width == 1 && (*p == ':' || *p == '\\' || *p == '/')) {
      out[n++] = '%';
    } else {
      memcpy(out + n, p, width);
      n += width;
    }
    p = next;
  }
  out[n] = 0;
}

void LoadSavedPath(char* folder) {
  if (!g_run.savePath) return;
  char name[kMaxPath];
  SavedPathValueName(folder, name);
  char stored[kMaxPath];
  if (plat::RegistryReadString(plat::RegistryRoot::kCurrentUser, kSavedPathKey, name, stored,
                               sizeof(stored))) {
    memcpy(folder, stored, strlen(stored) + 1);
  }
}

void SaveChosenPath(const char* chosen) {
  if (!g_run.savePath || g_run.defaultPath[0] == 0) return;
  char name[kMaxPath];
  SavedPathValueName(g_run.defaultPath, name);
  plat::RegistryWriteString(plat::RegistryRoot::kCurrentUser, kSavedPathKey, name, chosen);
}
