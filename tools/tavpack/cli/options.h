// tavpack's command line: tavpack [OPTIONS] -o OUTPUT INPUT...
#pragma once

#include <string>
#include <vector>

namespace tavpack {

struct Options {
  std::string output;
  std::string sfxModule;    // empty: a bare archive
  std::string commentFile;  // empty: no comment
  std::string messagesFile;      // empty: no messages block (needs sfxModule)
  std::string messagesTemplate;  // not empty: only write the template there
  bool quiet = false;
  int level = 3;       // -m0 (store) to -m5 (best packing)
  bool solid = false;  // -s: one packed stream through all files
  std::vector<std::string> inputs;
};

enum class ParseResult { kRun, kHelp, kError };

// On kError, *error says what is wrong (one line, no program name).
ParseResult ParseOptions(int argc, const char* const* argv, Options* out, std::string* error);

// The text of --help.
const char* HelpText();

}  // namespace tavpack
