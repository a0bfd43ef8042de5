// The front end of the command-line tools: log lines on standard output
// (errors on standard error), a progress bar and questions on the terminal.
//
// Without a terminal nothing is asked: a write error is not retried, a
// replace question keeps the existing file, a password request gets the
// preset password or an empty answer, a missing volume is not waited for.
#pragma once

#include "report/frontend.h"

struct TerminalOptions {
  bool interactive = false;         // questions may be asked
  bool progressBar = false;         // standard error is a terminal
  bool quiet = false;               // no "Extracting" lines
  const char* password = nullptr;   // preset password, or null
};

class TerminalFrontend : public Frontend {
 public:
  explicit TerminalFrontend(const TerminalOptions& options);
  ~TerminalFrontend() override;

  void AppendLogLine(bool isError, const char* text) override;
  void SetProgress(unsigned percent) override;
  void ShowStatus(const char* text) override;
  bool AskRetryWrite(const char* text, const char* caption) override;
  int AskPasswordDialog(const char* name, char* out, int outSize) override;
  bool AskNextVolumeDialog(char* name) override;
  ReplaceAnswer AskReplaceDialog(const char* name, uint32_t newSize, uint32_t newDosTime) override;
  bool AskRenameDialog(char* name) override;
  void FatalStop() override;

  // Ends the progress bar line, if one is shown.
  void ClearProgress();

 private:
  TerminalOptions options_;
  int shownPercent_ = -1;
};

// Text of the ANSI code page as UTF-8 for the terminal.
void AnsiToTerminal(const char* text, char* out, size_t outSize);
