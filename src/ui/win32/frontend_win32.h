// The module's front end: the message log in the start dialog's text area,
// the progress bar, the message pump and the prompts as modal dialogs over the
// start dialog.
#pragma once

#include "report/frontend.h"

class Win32Frontend : public Frontend {
 public:
  void AppendLogLine(bool isError, const char* text) override;
  void SetProgress(unsigned percent) override;
  void PumpMessages() override;
  bool AskRetryWrite(const char* text, const char* caption) override;
  int AskPasswordDialog(const char* name, char* out, int outSize) override;
  bool AskNextVolumeDialog(char* name) override;
  ReplaceAnswer AskReplaceDialog(const char* name, uint32_t newSize, uint32_t newDosTime) override;
  bool AskRenameDialog(char* name) override;
  void FatalStop() override;
};
