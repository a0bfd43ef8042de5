// The one error handler: the exit code with its replacement rule, and the
// fatal exits, which run the cleanup the file layer registered (closing
// every open file, deleting unfinished output) before the process ends.
#pragma once

#include "util/types.h"

enum ExitCode : int32_t {
  kExitSuccess = 0,
  kExitWarning = 1,
  kExitFatal = 2,
  kExitCrc = 3,
  kExitWrite = 5,
  kExitOpen = 6,
  kExitMemory = 8,
  kExitCreate = 9,
  kExitUserBreak = 255,
};

struct ErrorState {
  int32_t exitCode;
};
extern ErrorState g_errors;

void ResetErrors();
// 1 and 255 only over 0; 2 over 0 and 1; every other code always.
void SetExitCode(int32_t code);

// What a fatal exit runs first, before the front end's last word: the file
// layer registers the closing of every open file when it opens one, so
// that this layer needs no knowledge of files. One hook; null for none.
using FatalCleanup = bool (*)();
void SetFatalCleanup(FatalCleanup cleanup);

// What a fatal exit wipes first: the passwords and keys still in memory
// (the crypt layer sets it). One hook; null for none.
using FatalSecretWipe = void (*)();
void SetFatalSecretWipe(FatalSecretWipe wipe);

[[noreturn]] void FatalExit(int32_t code);
[[noreturn]] void FatalMemory();
[[noreturn]] void FatalRead(const char* name);
[[noreturn]] void FatalWrite(const char* name);
[[noreturn]] void FatalClose();
[[noreturn]] void FatalSeek();
[[noreturn]] void UserBreak();
bool AskRetryWrite(const char* name);
void ReportOpenError(const char* name);
void ReportCreateError(const char* name);
