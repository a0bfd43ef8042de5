// The spine of the installer: from the entry point to the exit code. The
// whole run happens inside the start dialog; these are the run's side of
// that dialog's handler.
#pragma once

#include "shell/dialog_port.h"
#include "util/grow_array.h"
#include "util/types.h"

// The whole run with the installed DialogPort; ends the process with the
// recorded exit code.
[[noreturn]] void RunSequence();
// The body of RunSequence for the given command line (as GetCommandLineA
// gives it) and module path: everything but the end of the process. Returns
// the exit code; abortState is 2 afterwards.
int32_t RunSequenceWith(const char* commandLine, const char* module);

// Reads the comment of the archive attached to module as the script: *text
// receives a heap copy with a terminator (null when there is none or memory
// ran out), *length its byte count.
void ReadScript(const char* module, char** text, int32_t* length);
// Extracts the whole archive attached to module into the current folder.
void ExtractAll(const char* module);

void OnStartDialogInit(DialogWindow window);
void OnInstall(DialogWindow window);
void OnCancel(DialogWindow window);
// After a fatal error, once the open files are closed: shows the log and
// waits for Close, removes a temporary folder.
void FatalStop();
