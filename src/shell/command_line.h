// The installer's command line: the silent switch and the tail that is passed
// on to setup programs.
#pragma once

#include "util/types.h"

struct CommandLineInfo {
  char passThroughArgs[kMaxPath];  // empty when the tail is only blanks
  bool silent;                     // "/s" or "-s" outside quotes
};

// Pure: reads the whole command line as GetCommandLineA gives it. A tail
// longer than 1023 characters is cut.
void ParseCommandLine(const char* commandLine, CommandLineInfo* out);
