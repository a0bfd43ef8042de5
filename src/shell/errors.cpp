/*
 * Records the run's exit code in g_errors and ends the process on fatal errors. SetExitCode ranks
 * codes: warning and user break only replace success, fatal replaces success or warning, and any
 * other code replaces whatever was recorded. Each Fatal helper reports its message, then FatalExit
 * records the code, closes all files, stops the frontend and ends the process with the code it was
 * given.
 */
#include "shell/errors.h"

#include "archive/disk_file.h"
#include "platform/platform.h"
#include "res/string_ids.h"
#include "ui/frontend.h"
#include "ui/log.h"
#include "ui/texts.h"
#include "util/text_format.h"

ErrorState g_errors;

void ResetErrors() { g_errors.exitCode = kExitSuccess; }

// Example: warning then fatal gives fatal; fatal then warning stays fatal; user break then the
// memory code gives the memory code.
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

void FatalExit(int32_t code) {
  SetExitCode(code);
  CloseAllFiles();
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

// The frontend's question may change the last error code, so it is saved and restored for the
// caller.
bool AskRetryWrite(const char* name) {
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

void UserBreak() { FatalExit(kExitUserBreak); }
