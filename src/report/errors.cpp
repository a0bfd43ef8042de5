/*
 * Keeps the program's exit code, where a later code replaces an earlier one only by the weight
 * rule in SetExitCode, and ends the process on fatal errors. Each fatal path first reports its
 * message. FatalExit then records the code, runs the secret-wipe hook, runs the cleanup hook, lets
 * the front end stop, and ends the process. Both hooks are plain globals set by other layers. A
 * static object installs FatalMemory as the memory failure handler during static initialisation.
 */
#include "report/errors.h"

#include "platform/platform.h"
#include "report/frontend.h"
#include "report/log.h"
#include "report/texts.h"
#include "res/string_ids.h"
#include "util/memory.h"
#include "util/text_format.h"

ErrorState g_errors;

namespace {

FatalCleanup g_fatalCleanup = nullptr;
FatalSecretWipe g_fatalSecretWipe = nullptr;

// The checked allocations of util/ end through FatalMemory once this layer
// is linked: the handler is set before main, as soon as this file is part
// of the program.
struct MemoryFailureReport {
  MemoryFailureReport() { SetMemoryFailureHandler(&FatalMemory); }
} g_memoryFailureReport;

}  // namespace

void SetFatalCleanup(FatalCleanup cleanup) { g_fatalCleanup = cleanup; }
void SetFatalSecretWipe(FatalSecretWipe wipe) { g_fatalSecretWipe = wipe; }

void ResetErrors() { g_errors.exitCode = kExitSuccess; }

// After 1, a 2 replaces it, but a later 1 or 255 leaves the 2 in place. Codes such as 5 or 8
// always overwrite, so a later 2 cannot replace 5.
void SetExitCode(int32_t code) {
  switch (code) {
    case kExitWarning:
    case kExitUserBreak:
      if (g_errors.exitCode == kExitSuccess) g_errors.exitCode = code;
      break;
    case kExitFatal:
      if (g_errors.exitCode == kExitSuccess || g_errors.exitCode == kExitWarning) {
        g_errors.exitCode = code;
      }
      break;
    default:
      g_errors.exitCode = code;
      break;
  }
}

// The passed code goes through SetExitCode, yet the process ends with the passed code itself. The
// cleanup hook's result is ignored.
void FatalExit(int32_t code) {
  SetExitCode(code);
  if (g_fatalSecretWipe != nullptr) g_fatalSecretWipe();
  if (g_fatalCleanup != nullptr) g_fatalCleanup();
  CurrentFrontend().FatalStop();
  plat::EndProcess(static_cast<uint32_t>(code));
}

void FatalMemory() {
  LogError(LoadText(kMsgNoMemory));
  FatalExit(kExitMemory);
}

void FatalRead(const char* name) {
  ReportError(LoadText(kMsgReadError), name);
  FatalExit(kExitFatal);
}

void FatalWrite(const char* name) {
  ReportError(LoadText(kMsgWriteError), name);
  FatalExit(kExitWrite);
}

bool AskRetryWrite(const char* name) {
  // The last error is saved around the dialog, since front-end calls may change it and the caller
  // may still inspect the write failure afterwards.
  uint32_t lastError = plat::LastError();
  char text[kMaxPath + 256];
  FormatText(text, sizeof(text), LoadText(kMsgWriteError), name);
  bool retry = CurrentFrontend().AskRetryWrite(text, LoadText(kMsgError));
  plat::SetLastErrorCode(lastError);
  return retry;
}

void FatalClose() {
  ReportError(LoadText(kMsgCloseError));
  FatalExit(kExitFatal);
}

void FatalSeek() {
  ReportError(LoadText(kMsgSeekError));  // the id has no text: nothing is shown
  FatalExit(kExitFatal);
}

void ReportOpenError(const char* name) { ReportError(LoadText(kMsgCannotOpen), name); }

void ReportCreateError(const char* name) { ReportError(LoadText(kMsgCannotCreate), name); }

// A user break ends through FatalExit with 255, so the wipe and cleanup hooks run as for any fatal
// error.
void UserBreak() { FatalExit(kExitUserBreak); }
