/*
 * Checks how ParseCommandLine splits a launch line into the program name and the tail it passes
 * on, and when it sets the silent flag. The program name may be quoted, and the tail keeps its
 * leading blank. Silent is set only when /s or -s, in either case, stands as a word of its own
 * outside quotes. A -s counts only after a blank, while /s may follow the name directly.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* line;
  const char* passThrough;
  bool silent;
};

// An unclosed quote swallows the whole line, so the tail is empty. A tail of blanks alone is also
// dropped, and a quoted name with nothing after it gives an empty tail.
TEST(ParseCommandLine, Cases) {
  const Case cases[] = {
      {"\"C:\\dir\\setup.exe\" /s", " /s", true},
      {"\"C:\\dir\\setup.exe\" -S", " -S", true},
      {"setup.exe -S", " -S", true},
      {"setup.exe/s", "/s", true},  // a slash starts the tail and a switch
      {"setup.exe a-s", " a-s", false},  // hyphen after a non-blank
      {"setup.exe \"/s\"", " \"/s\"", false},  // inside quotes
      {"setup.exe \"x\" /s", " \"x\" /s", true},
      {"setup.exe /sx", " /sx", false},
      {"setup.exe /s x", " /s x", true},
      {"setup.exe /quiet /S", " /quiet /S", true},
      {"\"C:\\dir\\setup.exe /s", "", false},  // quote never closed
      {"setup.exe    ", "", false},            // only blanks
      {"setup.exe", "", false},
      {"\"setup.exe\"", "", false},
      {"\"C:\\my dir\\setup.exe\" arg1 arg2", " arg1 arg2", false},
      {"\"a\"/s", "/s", true},
      {"setup.exe -s", " -s", true},
      {"setup.exe --s", " --s", false},
  };
  for (const Case& c : cases) {
    CommandLineInfo info;
    ParseCommandLine(c.line, &info);
    // The line is streamed with each failure so the failing case can be told apart.
    EXPECT_STREQ(info.passThroughArgs, c.passThrough) << c.line;
    EXPECT_EQ(info.silent, c.silent) << c.line;
  }
}

// One blank plus 3000 letters is cut to 1023 characters, which is the blank and 1022 letters.
TEST(ParseCommandLine, LongTailIsCut) {
  std::string line = "setup.exe " + std::string(3000, 'a');
  CommandLineInfo info;
  ParseCommandLine(line.c_str(), &info);
  EXPECT_EQ(std::string(info.passThroughArgs), " " + std::string(1022, 'a'));
}

}  // namespace
