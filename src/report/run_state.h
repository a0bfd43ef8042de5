// The process-wide state of the installer shell. Every field starts at zero.
#pragma once

#include "util/types.h"

enum AbortState : int32_t {
  kAbortNone = 0,
  kAbortRequested = 1,
  kAbortClosing = 2,
};

struct RunState {
  char moduleFileName[kMaxPath];
  char passThroughArgs[kMaxPath];
  bool silentFromCommandLine;
  int32_t silentMode;  // 0 interactive, 1 silent, 2 automatic
  char* scriptText;
  int32_t scriptLength;
  char* introText;
  char* licenseText;
  bool tempMode;
  bool tempModeDeclined;
  bool savePath;
  char defaultPath[kMaxPath];
  int32_t overwriteAll;
  int32_t skipExisting;
  void* startDialogWindow;
  int32_t abortState;
  int32_t messageCount;
  int32_t extracting;
  int32_t finishedWithErrors;
  int32_t fatalStop;
  bool panelUsedForLog;
};

extern RunState g_run;
