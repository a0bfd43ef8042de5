/*
 * Prints errors and warnings to standard error, clearing any progress line first. It also builds
 * the counted nouns and quoted names those messages use.
 */
#include "tavpack/cli/reporter.h"

#include <cstdio>

#include "tavpack/cli/file_io.h"

namespace tavpack {

void Reporter::Error(const std::string& text) {
  if (progress_ != nullptr) progress_->Finish();
  std::fprintf(stderr, "tavpack: error: %s\n", text.c_str());
}

void Reporter::Warning(const std::string& text) {
  // Only warnings obey quiet; errors always print.
  if (quiet_) return;
  if (progress_ != nullptr) progress_->Finish();
  std::fprintf(stderr, "tavpack: warning: %s\n", text.c_str());
}

std::string Count(uint64_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string Quoted(const std::u16string& name) { return "'" + WideToConsole(name) + "'"; }

}  // namespace tavpack
