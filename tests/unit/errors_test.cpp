#include <gtest/gtest.h>

#include "archive/disk_file.h"
#include "global_state.h"
#include "report/errors.h"
#include "scripted_frontend.h"
#include "temp_dir.h"

namespace {

class ExitCodeTest : public GlobalStateTest {};

TEST_F(ExitCodeTest, ReplacementRule) {
  struct Case {
    std::vector<int32_t> codes;
    int32_t expected;
  };
  const Case cases[] = {
      {{}, 0},
      {{1}, 1},
      {{255}, 255},
      {{1, 255}, 1},
      {{255, 1}, 255},
      {{1, 2}, 2},
      {{255, 2}, 255},  // 2 only replaces 0 and 1
      {{2, 1}, 2},
      {{3, 1}, 3},  // a later warning never hides an error
      {{1, 3}, 3},
      {{9, 3}, 3},  // among 3 to 9 the last one wins
      {{3, 9}, 9},
      {{8, 5}, 5},
      {{3, 255}, 3},
      {{255, 6}, 6},
      {{2, 3}, 3},
      {{3, 2}, 3},
  };
  for (const Case& c : cases) {
    ResetErrors();
    for (int32_t code : c.codes) SetExitCode(code);
    EXPECT_EQ(g_errors.exitCode, c.expected) << ::testing::PrintToString(c.codes);
  }
}

TEST_F(ExitCodeTest, ReportsGoToTheLogAndCount) {
  ScriptedFrontend ui;
  ReportOpenError("a.txt");
  ReportCreateError("b.txt");
  ASSERT_EQ(ui.ErrorLines(), (std::vector<std::string>{"Cannot open a.txt", "Cannot create b.txt"}));
  EXPECT_EQ(g_run.messageCount, 2);
  EXPECT_EQ(g_errors.exitCode, 0);  // reports record no exit code themselves
}

using FatalDeathTest = GlobalStateTest;

// The fatal path closes every open file, deletes the output files still
// being written, keeps files that were only read, and ends the process with
// the fatal error's own code.
TEST_F(FatalDeathTest, DeletesUnfinishedOutputAndExitsWithItsCode) {
  TempDir dir;
  const std::string output = dir.File("partial.bin");
  const std::string input = dir.File("input.bin");
  WriteWholeFile(input, "keep me");
  EXPECT_EXIT(
      {
        ScriptedFrontend ui;
        DiskFile in;
        in.Open(input.c_str(), nullptr, false, false);
        DiskFile out;
        out.Create(output.c_str(), nullptr);
        out.Write("abc", 3);
        SetExitCode(kExitWarning);
        FatalExit(kExitCrc);
      },
      ::testing::ExitedWithCode(kExitCrc), "");
  EXPECT_FALSE(std::filesystem::exists(output));
  EXPECT_EQ(ReadWholeFile(input), "keep me");
}

TEST_F(FatalDeathTest, UserBreakAfterCrcErrorExitsWith255) {
  EXPECT_EXIT(
      {
        SetExitCode(kExitCrc);
        UserBreak();
      },
      ::testing::ExitedWithCode(kExitUserBreak), "");
}

// The memory error is logged with LogError, which shows and counts it even
// after an abort request; the front end's fatal stop reports what it saw
// through the exit code.
class MemoryCheckFrontend : public ScriptedFrontend {
 public:
  void FatalStop() override {
    bool shown = lines.size() == 1 && lines[0].isError && lines[0].text == "Not enough memory" &&
                 g_run.messageCount == 1;
    plat::EndProcess(shown ? kExitMemory : 100);
  }
};

TEST_F(FatalDeathTest, OutOfMemoryIsShownEvenAfterAbortAndExitsWith8) {
  EXPECT_EXIT(
      {
        MemoryCheckFrontend ui;
        g_run.abortState = kAbortRequested;
        FatalMemory();
      },
      ::testing::ExitedWithCode(kExitMemory), "");
}

}  // namespace
