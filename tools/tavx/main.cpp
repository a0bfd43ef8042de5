// tavx: lists, tests and extracts Tav archives and installers.
#include <cstdio>
#include <cstring>

#include "common/console.h"
#include "common/terminal_frontend.h"
#include "crypt/secrets.h"
#include "report/errors.h"
#include "report/run_state.h"
#include "tavx/extract.h"
#include "tavx/list.h"
#include "util/charset.h"
#include "util/crc32.h"

namespace {

// Seven is the one exit code no installer result uses, so a bad command line can be told apart
// from every extraction outcome.
constexpr int kExitUsage = 7;

const char kUsage[] =
    "Usage: tavx COMMAND ARCHIVE [OPTIONS]\n"
    "Lists, tests and extracts Tav archives, bare or appended to an installer.\n"
    "\n"
    "Commands:\n"
    "  l   list the entries and the comment\n"
    "  t   test: decode every entry and check every CRC, write nothing\n"
    "  x   extract every entry with its folders below the destination\n"
    "\n"
    "Options:\n"
    "  -o DIR       destination folder for x (created when missing; default: the current folder)\n"
    "  -y           replace existing files without asking\n"
    "  -n           keep existing files without asking\n"
    "  -p PASSWORD  password of encrypted entries\n"
    "  -q           no \"Extracting\" lines\n"
    "  --security   restore the owners and access lists stored with the files (x, on\n"
    "               Windows); archives come from anywhere, so only when asked\n"
    "  -h, --help   this text\n"
    "\n"
    "On a terminal, tavx asks before replacing a file and for a missing password.\n"
    "Without one it asks nothing: an existing file is kept unless -y is given, and a\n"
    "missing password counts as an empty one. Alternate data streams are restored on\n"
    "Windows; elsewhere each one, and each stored access list, is named as passed over.\n"
    "\n"
    "Exit codes (those of the installer module):\n"
    "  0    success\n"
    "  1    warning: nothing extracted, unknown method, not an archive, damaged header of an entry\n"
    "  2    fatal error: read error, a next volume that is not an archive\n"
    "  3    damaged data: CRC error, damaged header\n"
    "  5    write error\n"
    "  6    the archive cannot be opened\n"
    "  8    out of memory\n"
    "  9    a file or folder cannot be created\n"
    "  255  cancelled by the user\n"
    "  7    bad command line (tavx only)\n";

// Prints the problem and the full usage to standard error. It always returns kExitUsage, so
// callers can return its result directly.
int Usage(const char* problem) {
  std::fprintf(stderr, "tavx: %s\n\n%s", problem, kUsage);
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // The console, lead-byte table and CRC tables are set up before any command. ExtractArchive sets
  // up the CRC tables once more.
  console::Init();
  InitLeadByteTable();
  InitCrcTables();
  // Help is checked before the argument count, so "tavx -h" alone works even though every command
  // needs two arguments.
  if (argc >= 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 3) return Usage("a command and an archive are needed");

  const char* command = argv[1];
  ExtractOptions options;
  options.archive = argv[2];
  bool yes = false, no = false;
  // Options are read only after the command and the archive. A later -o or -p replaces an earlier
  // one. A -o or -p with nothing after it matches no case and ends as "unknown option '-o'".
  for (int i = 3; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "-o") == 0 && i + 1 < argc) {
      options.destination = argv[++i];
    } else if (std::strcmp(arg, "-p") == 0 && i + 1 < argc) {
      options.password = argv[++i];
    } else if (std::strcmp(arg, "-y") == 0) {
      yes = true;
    } else if (std::strcmp(arg, "-n") == 0) {
      no = true;
    } else if (std::strcmp(arg, "-q") == 0) {
      options.quiet = true;
    } else if (std::strcmp(arg, "--security") == 0) {
      options.security = true;
    } else {
      char problem[256];
      std::snprintf(problem, sizeof(problem), "unknown option '%s'", arg);
      return Usage(problem);
    }
  }
  // The two flags set opposite answers for existing files in g_run. Both together are refused
  // rather than letting one win.
  if (yes && no) return Usage("-y and -n exclude each other");
  g_run.overwriteAll = yes ? 1 : 0;
  g_run.skipExisting = no ? 1 : 0;

  TerminalOptions terminal;
  // Questions are asked only when both standard input and standard error are terminals. The
  // progress bar needs only standard error.
  terminal.interactive = console::StdinIsTerminal() && console::StderrIsTerminal();
  terminal.progressBar = console::StderrIsTerminal();
  terminal.quiet = options.quiet;
  terminal.password = options.password;
  // The front end is built before the command runs and lives until main returns, so listing,
  // testing and extracting all report through it.
  TerminalFrontend frontend(terminal);

  int code;
  // t is x with testOnly set, so both go through the same extraction driver.
  if (std::strcmp(command, "l") == 0) {
    code = ListArchive(options.archive);
  } else if (std::strcmp(command, "t") == 0) {
    options.testOnly = true;
    code = ExtractArchive(options);
  } else if (std::strcmp(command, "x") == 0) {
    code = ExtractArchive(options);
  } else {
    char problem[256];
    std::snprintf(problem, sizeof(problem), "unknown command '%s'", command);
    return Usage(problem);
  }
  // The progress line is cleared and secrets are wiped once the command has finished, before its
  // code is returned.
  frontend.ClearProgress();
  WipeAllSecrets();
  return code;
}
