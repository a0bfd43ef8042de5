// Errors and warnings of one run of tavpack on standard error. The progress
// line is cleared first, so that a message never lands in the middle of it.
#pragma once

#include <cstdint>
#include <string>

#include "tavpack/cli/progress.h"

namespace tavpack {

class Reporter {
 public:
  Reporter(bool quiet, ConsoleProgress* progress) : quiet_(quiet), progress_(progress) {}
  void Error(const std::string& text);
  // Nothing with --quiet.
  void Warning(const std::string& text);
  void SetProgress(ConsoleProgress* progress) { progress_ = progress; }

 private:
  bool quiet_;
  ConsoleProgress* progress_;
};

// "3 files", "1 file".
std::string Count(uint64_t count, const char* noun);
// A file name as the messages show it: in quotes, in the console's encoding.
std::string Quoted(const std::u16string& name);

}  // namespace tavpack
