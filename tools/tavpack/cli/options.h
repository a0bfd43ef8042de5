// tavpack's command line: tavpack [OPTIONS] -o OUTPUT INPUT...
#pragma once

#include <cstdint>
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
  uint64_t volumeSize = 0;      // -v SIZE: volumes of at most SIZE bytes; 0 for one file
  bool oldVolumeNames = false;  // name.tav, name.t00... instead of name.part1.tav...
  std::vector<std::string> inputs;
};

enum class ParseResult { kRun, kHelp, kError };

// The smallest volume: room for the headers of a file with a long name, and
// some of its data, behind a volume's own marker and main header.
constexpr uint64_t kMinVolumeSize = 4096;

// "SIZE" of -v: a number of bytes, with k, m or g for KiB, MiB or GiB. false
// when it is not one, or too large.
bool ParseVolumeSize(const std::string& text, uint64_t* size);

// On kError, *error says what is wrong (one line, no program name).
ParseResult ParseOptions(int argc, const char* const* argv, Options* out, std::string* error);

// The text of --help.
const char* HelpText();

}  // namespace tavpack
