// Progress of the data copy on standard error, as one line that is redrawn:
// the share of all bytes stored so far and the entry being stored. Only when
// standard error is a terminal, so that logs and pipes stay clean.
#pragma once

#include <string>

#include "tavpack/format/archive_writer.h"

namespace tavpack {

class ConsoleProgress : public CopyObserver {
 public:
  // enabled: false makes every call do nothing.
  ConsoleProgress(bool enabled, uint64_t totalBytes);
  ~ConsoleProgress() override { Finish(); }

  void StartEntry(const std::string& name);
  void OnCopied(uint64_t bytes) override;
  // Clears the line; called before any other output and at the end.
  void Finish();

  // Whether standard error is a terminal.
  static bool StderrIsTerminal();

 private:
  void Draw();

  bool enabled_;
  uint64_t total_;
  uint64_t done_ = 0;
  int shownPermille_ = -1;
  size_t lineLength_ = 0;
  std::string name_;
};

}  // namespace tavpack
