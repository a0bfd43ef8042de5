/*
 * Tests ParseOptions, the command-line parser of tavpack. Parse puts a program name in front and
 * gathers the outcome, the filled Options and the error text. Each test checks one of the three
 * outcomes: run, help or error. The run cases cover defaults, short and long spellings, the =
 * form, -m levels with -s, and "--" ending the options. The help case also checks that the help
 * text lists every option.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavpack/cli/options.h"

namespace {

using tavpack::Options;
using tavpack::ParseOptions;
using tavpack::ParseResult;

struct Parsed {
  ParseResult result;
  Options options;
  std::string error;
};

// args is taken by value, so inserting the program name leaves the caller's list untouched.
// args.data() stays valid for the whole call.
Parsed Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "tavpack");
  Parsed parsed;
  parsed.result =
      ParseOptions(static_cast<int>(args.size()), args.data(), &parsed.options, &parsed.error);
  return parsed;
}

TEST(TavpackOptions, ValidCommandLines) {
  Parsed p = Parse({"-o", "out.tav", "a", "dir"});
  ASSERT_EQ(p.result, ParseResult::kRun);
  EXPECT_EQ(p.options.output, "out.tav");
  EXPECT_EQ(p.options.inputs, (std::vector<std::string>{"a", "dir"}));
  EXPECT_EQ(p.options.sfxModule, "");
  EXPECT_EQ(p.options.commentFile, "");
  EXPECT_FALSE(p.options.quiet);
  // With no -m given the level is 3, and solid is off.
  EXPECT_EQ(p.options.level, 3);
  EXPECT_FALSE(p.options.solid);

  p = Parse({"--sfx", "tavsfx.exe", "-c", "script.txt", "-m0", "-q", "--output=setup.exe", "x"});
  ASSERT_EQ(p.result, ParseResult::kRun);
  EXPECT_EQ(p.options.output, "setup.exe");
  EXPECT_EQ(p.options.sfxModule, "tavsfx.exe");
  EXPECT_EQ(p.options.commentFile, "script.txt");
  EXPECT_TRUE(p.options.quiet);
  EXPECT_EQ(p.options.level, 0);
  EXPECT_EQ(p.options.inputs, std::vector<std::string>{"x"});

  for (int level = 1; level <= 5; ++level) {
    std::string method = "-m" + std::to_string(level);
    p = Parse({"-s", method.c_str(), "-o", "o", "a"});
    ASSERT_EQ(p.result, ParseResult::kRun);
    EXPECT_EQ(p.options.level, level);
    EXPECT_TRUE(p.options.solid);
  }

  // After "--", "-o" and "-" are taken as input names, not as options.
  p = Parse({"--comment=s.txt", "--sfx=m.exe", "--quiet", "--output", "o", "--", "-o", "-"});
  ASSERT_EQ(p.result, ParseResult::kRun);
  EXPECT_EQ(p.options.commentFile, "s.txt");
  EXPECT_EQ(p.options.sfxModule, "m.exe");
  EXPECT_EQ(p.options.inputs, (std::vector<std::string>{"-o", "-"}));
}

TEST(TavpackOptions, Help) {
  EXPECT_EQ(Parse({"--help"}).result, ParseResult::kHelp);
  // -h asks for help even when it comes after other options.
  EXPECT_EQ(Parse({"-o", "x", "-h"}).result, ParseResult::kHelp);
  std::string help = tavpack::HelpText();
  for (const char* option : {"-o, --output", "--sfx", "-c, --comment", "-m0", "-m5",
                             "-s, --solid", "-q, --quiet",
                             "-h, --help", "Exit status"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

TEST(TavpackOptions, Errors) {
  struct Case {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"a"}, "no output file"},
      {{"-o", "out"}, "no input"},
      {{"-o"}, "needs a file name"},
      {{"a", "-c"}, "needs a file name"},
      {{"--sfx=", "-o", "o", "a"}, "needs a file name"},
      {{"-o", "a", "-o", "b", "c"}, "given twice"},
      {{"-o", "o", "-m6", "a"}, "use -m0 (store) to -m5"},
      {{"-o", "o", "-m12", "a"}, "unknown method"},
      {{"-o", "o", "-s", "-m0", "a"}, "needs a packing method"},
      {{"-o", "o", "-m9", "a"}, "unknown method"},
      {{"-o", "o", "-m", "a"}, "unknown method"},
      {{"-o", "o", "-x", "a"}, "unknown option '-x'"},
      {{"-o", "o", "--sfxx", "m", "a"}, "unknown option"},
  };
  // Only a part of each message is checked. -m6 gets the range hint, while -m9, -m12 and a bare -m
  // count as unknown methods. -s with -m0 is refused because solid needs a packing method.
  for (const Case& c : cases) {
    Parsed p = Parse(c.args);
    EXPECT_EQ(p.result, ParseResult::kError) << c.message;
    EXPECT_NE(p.error.find(c.message), std::string::npos) << p.error;
  }
}

}  // namespace
