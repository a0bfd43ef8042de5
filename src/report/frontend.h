// The last step of every user-facing operation: put a line in the log, move
// the progress bar, show a prompt, dispatch window messages, stop after a
// fatal error. The logic of those operations is portable (log.h, prompts.h);
// each program installs the front end that shows them: the module its
// dialogs, tavx the terminal, the tests a scripted one.
#pragma once

#include "util/types.h"

// Results of the replace prompt, as the dialog returns them.
enum ReplaceAnswer : int {
  kReplaceNotShown = 0,
  kReplaceYes = 1,
  kReplaceNo = 2,
  kReplaceYesToAll = 3,
  kReplaceRename = 4,
  kReplaceCancel = 5,
  kReplaceNoToAll = 6,
};

class Frontend {
 public:
  virtual ~Frontend() = default;

  // One line of the message log; error lines stand out.
  virtual void AppendLogLine(bool isError, const char* text) = 0;
  // Progress of the whole run, 0 to 100.
  virtual void SetProgress(unsigned percent) = 0;
  // A status text outside the log (the volume being read), may do nothing.
  virtual void ShowStatus(const char* text) { (void)text; }
  // Dispatches at most one pending event; may do nothing.
  virtual void PumpMessages() {}

  // Write error: true for Retry, false for Cancel.
  virtual bool AskRetryWrite(const char* text, const char* caption) = 0;
  // Password dialog: 1 OK (out filled, at most outSize - 1 characters),
  // 0 Cancel, -1 the dialog could not be shown.
  virtual int AskPasswordDialog(const char* name, char* out, int outSize) = 0;
  // Next-volume dialog: name (kMaxPath) holds the expected name and receives
  // the one to try. true for OK.
  virtual bool AskNextVolumeDialog(char* name) = 0;
  // Replace dialog for an existing file, with the new file's size and DOS time.
  virtual ReplaceAnswer AskReplaceDialog(const char* name, uint32_t newSize, uint32_t newDosTime) = 0;
  // Rename dialog: name (kMaxPath) receives the new name; true for OK.
  virtual bool AskRenameDialog(char* name) = 0;

  // Called after a fatal error, once the open files are closed: the front end
  // shows what there is to read and waits for the user, then returns.
  virtual void FatalStop() {}
};

// The front end in use; a silent one that logs nowhere and answers Cancel
// until a program installs its own.
Frontend& CurrentFrontend();
void InstallFrontend(Frontend* frontend);
