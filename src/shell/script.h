// The installer script: the archive comment, one command per line,
// interpreted once per stage of the run. Each command acts only in its own
// stages.
#pragma once

#include "shell/dialog_port.h"
#include "util/types.h"

// A script line and its value after expansion fit these buffers.
constexpr int kScriptLineSize = 4096;

enum ScriptStage : int {
  StageStartDialog = 0,
  StageAfterLicense = 1,
  StageBeforeExtraction = 2,
  StageLicenseDialog = 3,
  StageAtExit = 4,
  StagePresetup = 5,
  StageAfterExtraction = 6,
  StageFirstPass = 7,
};

// Interprets script (may be null: nothing happens) for one stage. window is
// the dialog the stage belongs to (the start dialog, the license dialog for
// StageLicenseDialog, null for StageAtExit).
void RunScriptStage(DialogWindow window, const char* script, int stage);
