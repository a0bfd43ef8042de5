/*
 * Turns argv into an Options value and builds the help text. ParseOptions walks the arguments
 * once, matching flags, the -m level and the options that take a value. Only after the walk does
 * it check how the options combine, so each rule holds whatever order the options came in. The
 * volume size stays as text during the walk and is converted by ParseVolumeSize at the end.
 * HelpText fills in the encoder's memory figures from LzEncoder on first use.
 */
#include "tavpack/cli/options.h"

#include <cstring>

#include "tavpack/codec/lz_encoder.h"

namespace tavpack {

namespace {

// Matches "-x VALUE", "--long VALUE" and "--long=VALUE". True when argv[*i]
// is this option; *value is then set, or *error when the value is missing.
bool TakeValue(int argc, const char* const* argv, int* i, const char* shortName,
               const char* longName, std::string* value, bool* missing) {
  const char* arg = argv[*i];
  size_t longLength = std::strlen(longName);
  // The "--long=VALUE" form is tried only for the long name, and an empty value after '=' counts
  // as missing. There is no "-xVALUE" form, so "-ofile" does not match here.
  if (std::strncmp(arg, longName, longLength) == 0 && arg[longLength] == '=') {
    *value = arg + longLength + 1;
    *missing = value->empty();
    return true;
  }
  // Any other argument returns false with *i untouched, so the caller can try the next table row.
  if (std::strcmp(arg, longName) != 0 &&
      (shortName == nullptr || std::strcmp(arg, shortName) != 0)) {
    return false;
  }
  // If the option is the last argument, the value is missing and *i stays on it. Otherwise the
  // next argument is the value whatever it looks like, so "-o -q" writes to a file named -q.
  if (*i + 1 >= argc) {
    *missing = true;
    return true;
  }
  *value = argv[++*i];
  *missing = value->empty();
  return true;
}

}  // namespace

// Reads leading decimal digits, then at most one unit letter, which must end the text. For "64k",
// the digits give 64, i is 2, the k in the last place sets shift 10, and 64 << 10 = 65536.
bool ParseVolumeSize(const std::string& text, uint64_t* size) {
  uint64_t value = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Refuses a digit once value*10+9 could pass UINT64_MAX, so the sum never wraps.
    if (value > (UINT64_MAX - 9) / 10) return false;
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  // No digits at all, as in "k" or "", is not a size.
  if (i == 0) return false;
  int shift = 0;
  // Text after the digits that is more than one letter, such as "64kb", or an unknown letter, such
  // as "12x", fails.
  if (i + 1 == text.size()) {
    switch (text[i]) {
      case 'k': case 'K': shift = 10; break;
      case 'm': case 'M': shift = 20; break;
      case 'g': case 'G': shift = 30; break;
      default: return false;
    }
  } else if (i != text.size()) {
    return false;
  }
  // The shift must not drop high bits. With g, any value above UINT64_MAX >> 30 is refused rather
  // than wrapped.
  if (value > (UINT64_MAX >> shift)) return false;
  *size = value << shift;
  return true;
}

ParseResult ParseOptions(int argc, const char* const* argv, Options* out, std::string* error) {
  *out = Options();
  error->clear();
  std::string volumeSize;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A lone "-", any argument not starting with '-', and everything after "--" are inputs.
    if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
      out->inputs.push_back(arg);
      continue;
    }
    if (std::strcmp(arg, "--") == 0) {
      optionsEnded = true;
      continue;
    }
    // Help returns at once: later arguments are not read, and none of the combination rules below
    // is checked.
    if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) return ParseResult::kHelp;
    if (std::strcmp(arg, "-q") == 0 || std::strcmp(arg, "--quiet") == 0) {
      out->quiet = true;
      continue;
    }
    if (std::strcmp(arg, "-s") == 0 || std::strcmp(arg, "--solid") == 0) {
      out->solid = true;
      continue;
    }
    if (std::strcmp(arg, "--old-volume-names") == 0) {
      out->oldVolumeNames = true;
      continue;
    }
    // Any argument starting with "-m" is taken as a method. "--messages" never gets here because
    // its second character is '-'. Only -m0 to -m5 pass, so "-m" and "-m10" are errors.
    if (std::strncmp(arg, "-m", 2) == 0) {
      const char* method = arg + 2;
      if (method[0] >= '0' && method[0] <= '5' && method[1] == '\0') {
        out->level = method[0] - '0';
        continue;
      }
      *error = std::string("unknown method '") + arg + "'; use -m0 (store) to -m5 (best)";
      return ParseResult::kError;
    }
    // These options take a value. Each target also serves as the "already given" flag, since an
    // empty value is refused before it is stored.
    struct ValueOption {
      const char* shortName;
      const char* longName;
      std::string* target;
    } valueOptions[] = {
        {"-o", "--output", &out->output},
        {"-v", "--volume-size", &volumeSize},
        {nullptr, "--sfx", &out->sfxModule},
        {"-c", "--comment", &out->commentFile},
        {nullptr, "--messages", &out->messagesFile},
        {nullptr, "--messages-template", &out->messagesTemplate},
    };
    bool matched = false;
    for (const ValueOption& option : valueOptions) {
      std::string value;
      bool missing = false;
      // TakeValue may move i onto the value, so the outer loop resumes after it.
      if (!TakeValue(argc, argv, &i, option.shortName, option.longName, &value, &missing)) continue;
      matched = true;
      if (missing) {
        *error = std::string("option ") + arg +
                 (option.target == &volumeSize ? " needs a size" : " needs a file name");
        return ParseResult::kError;
      }
      if (!option.target->empty()) {
        *error = std::string("option ") + option.longName + " is given twice";
        return ParseResult::kError;
      }
      *option.target = value;
      break;
    }
    if (!matched) {
      *error = std::string("unknown option '") + arg + "'";
      return ParseResult::kError;
    }
  }
  // Template mode takes no other file and returns before the packing rules, so it needs no output
  // or inputs; flags such as -q or -m are let through.
  if (!out->messagesTemplate.empty()) {
    if (!out->output.empty() || !out->inputs.empty() || !out->sfxModule.empty() ||
        !out->commentFile.empty() || !out->messagesFile.empty()) {
      *error = "--messages-template writes only the template; give no other files";
      return ParseResult::kError;
    }
    return ParseResult::kRun;
  }
  // The combination rules run in this order, so when several are broken only the first is
  // reported.
  if (!out->messagesFile.empty() && out->sfxModule.empty()) {
    *error = "a messages block (--messages) goes only into an installer (--sfx MODULE)";
    return ParseResult::kError;
  }
  if (out->output.empty()) {
    *error = "no output file (-o OUTPUT)";
    return ParseResult::kError;
  }
  if (out->solid && out->level == 0) {
    *error = "a solid archive (-s) needs a packing method (-m1 to -m5)";
    return ParseResult::kError;
  }
  if (out->inputs.empty()) {
    *error = "no input files or folders";
    return ParseResult::kError;
  }
  // The size is converted only here, after the output, solid and input checks. "4k" passes as
  // exactly kMinVolumeSize and "4095" fails. Without -v, --old-volume-names is refused.
  if (!volumeSize.empty()) {
    if (!ParseVolumeSize(volumeSize, &out->volumeSize)) {
      *error = "volume size '" + volumeSize + "' is not a number of bytes (with k, m or g)";
      return ParseResult::kError;
    }
    if (out->volumeSize < kMinVolumeSize) {
      *error = "volume size '" + volumeSize + "' is below the smallest, " +
               std::to_string(kMinVolumeSize) + " bytes";
      return ParseResult::kError;
    }
  } else if (out->oldVolumeNames) {
    *error = "--old-volume-names names volumes; give a volume size (-v SIZE)";
    return ParseResult::kError;
  }
  return ParseResult::kRun;
}

namespace {

// The memory a level needs, in whole MiB rounded up.
std::string Mib(int level) {
  // Rounds up to whole MiB: adding 2^20 - 1 before shifting by 20 turns 3 MiB plus one byte into
  // 4, while exactly 3 MiB stays 3.
  return std::to_string((LzEncoder::MemoryBound(level) + (1u << 20) - 1) >> 20);
}

}  // namespace

// Built on the first call and kept in a function-local static, so the returned pointer stays valid
// for the rest of the run.
const char* HelpText() {
  static const std::string text = std::string("Usage: tavpack [OPTIONS] -o OUTPUT INPUT...\n"
         "       tavpack --messages-template FILE\n"
         "\n"
         "Writes a Tav 2.9 archive of the INPUT files and folders to OUTPUT; with --sfx,\n"
         "an installer: the module followed by the archive.\n"
         "\n"
         "A file is stored under its own name. A folder is stored with its whole tree,\n"
         "named relative to the folder (the folder itself is not an entry). Entries are\n"
         "sorted by name, each folder before its contents. Stored are: the data, the\n"
         "modification time (to 100 ns), the attributes read-only, hidden, system,\n"
         "directory and archive, and the name in the OEM code page, with a Unicode form\n"
         "when that code page or the ANSI one cannot hold it. The same input gives the\n"
         "same output, byte for byte.\n"
         "\n"
         "Options:\n"
         "  -o, --output OUTPUT   the archive or installer to write (replaced if it exists)\n"
         "      --sfx MODULE      put the installer module MODULE in front of the archive;\n"
         "                        it must be at most 524272 bytes (the installer looks for\n"
         "                        its archive that far) and must not hold the archive marker\n"
         "  -c, --comment FILE    store FILE as the archive comment (the installer script);\n"
         "                        UTF-8 text, or UTF-16 text with a byte-order mark, is\n"
         "                        stored in the ANSI code page when that holds every\n"
         "                        character, else as UTF-16; other bytes (ANSI text) are\n"
         "                        stored as they are\n"
         "      --messages FILE   put the translation FILE (a messages file) between the\n"
         "                        module and the archive; the module then shows its texts\n"
         "                        from it. Needs --sfx. A bad line is reported with its\n"
         "                        number and reason\n"
         "      --messages-template FILE\n"
         "                        write a messages file with every text of the module in\n"
         "                        English (key, then the text in double quotes) to FILE,\n"
         "                        as the start of a translation; nothing else is done\n"
         "  -m0 ... -m5           how hard to pack: -m0 stores the files as they are, -m1\n"
         "                        is the fastest, -m5 packs best; -m3 when not given. A file\n"
         "                        that does not get smaller is stored as it is. Files are\n"
         "                        read in pieces, so memory does not grow with their size:\n"
         "                        at most ") + Mib(1) + " MiB at -m1 to -m3, " + Mib(5) + " MiB at -m4 and -m5\n"
         "  -s, --solid           one packed stream through all files: smaller for many\n"
         "                        similar files, but a file is read back only after all\n"
         "                        those before it (every file is packed then)\n"
         "  -v, --volume-size SIZE\n"
         "                        split the archive into volumes of at most SIZE bytes\n"
         "                        (k, m, g: KiB, MiB, GiB; at least 4096): OUTPUT\n"
         "                        name.tav gives name.part1.tav, name.part2.tav...; with\n"
         "                        --sfx, setup.exe gives setup.part1.exe, then\n"
         "                        setup.part2.tav... Files run on from one volume into\n"
         "                        the next; the installer module and the comment must\n"
         "                        fit into the first\n"
         "      --old-volume-names\n"
         "                        name the volumes name.tav, name.t00, name.t01... (with\n"
         "                        --sfx: setup.exe, setup.t00...)\n"
         "  -q, --quiet           no progress, warnings or summary; errors only\n"
         "  -h, --help            this text\n"
         "  --                    every later argument is an INPUT\n"
         "\n"
         "Progress is shown on standard error when it is a terminal; at the end a summary\n"
         "line gives the files, the bytes in and out, the ratio and the time taken.\n"
         "\n"
         "Exit status: 0 success, 1 failure (a partly written OUTPUT is removed), 2 usage\n"
         "error.\n";
  return text.c_str();
}

}  // namespace tavpack
