// tavpack: writes Tav 2.9 archives of stored or packed entries and builds installers
// (the installer module followed by an archive whose comment is the script).
// The pipeline: cli/ reads the command line and the file system, format/
// lays out blocks and headers, codec/ packs the data; ArchiveBuilder joins
// the last two.
#include <cstdio>
#include <string>

#include "tavpack/cli/installer_inputs.h"
#include "tavpack/cli/options.h"
#include "tavpack/cli/pack_command.h"

int main(int argc, char** argv) {
  tavpack::Options options;
  std::string error;
  switch (tavpack::ParseOptions(argc, argv, &options, &error)) {
    case tavpack::ParseResult::kHelp:
      std::fputs(tavpack::HelpText(), stdout);
      return 0;
    case tavpack::ParseResult::kError:
      std::fprintf(stderr, "tavpack: %s\nTry 'tavpack --help'.\n", error.c_str());
      return 2;
    case tavpack::ParseResult::kRun:
      break;
  }
  if (!options.messagesTemplate.empty()) return tavpack::WriteTemplate(options.messagesTemplate) ? 0 : 1;
  return tavpack::Pack(options) ? 0 : 1;
}
