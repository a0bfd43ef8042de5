/*
 * Tests the logging and reporting functions against a scripted frontend that records lines with
 * their error flag, progress values and pump calls, and checks the counters in g_run. It also
 * checks that Percent rounds down and copes with zero or oversized totals, and that LoadText
 * serves its string table from rotating buffers.
 */
#include <gtest/gtest.h>

#include "global_state.h"
#include "platform/platform.h"
#include "report/log.h"
#include "report/texts.h"
#include "scripted_frontend.h"

namespace {

using LogTest = GlobalStateTest;

TEST(Percent, Cases) {
  struct Case {
    uint32_t done, total, expected;
  };
  // For example, 2000000/4000000 becomes 7812/15625 after the shift, and 7812*100/15625 is 49.99,
  // which rounds down to 49; a zero total gives 0 instead of dividing.
  const Case cases[] = {
      {0, 100, 0},         {100, 100, 100},     {5, 0, 0},     {200, 100, 100},
      {1, 3, 33},  {999999, 1000000, 99},
      {2000000, 4000000, 49},  // shifted to 7812 / 15625 first, rounded down
      {4000000000u, 4000000000u, 100},  // shifted first, no overflow
      {1000001, 255, 0},  // both shifted: the total becomes 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Percent(c.done, c.total), c.expected) << c.done << "/" << c.total;
  }
}

TEST_F(LogTest, LinesAndCounts) {
  ScriptedFrontend ui;
  EXPECT_FALSE(g_run.panelUsedForLog);
  LogMessage("Extracting %s", "a.txt");
  EXPECT_TRUE(g_run.panelUsedForLog);
  LogText("100% done %s");  // taken literally
  LogError(nullptr);        // only counts
  LogError("");             // nothing at all
  LogError("bad %d", 7);
  ASSERT_EQ(ui.lines.size(), 3u);
  EXPECT_EQ(ui.lines[0].text, "Extracting a.txt");
  EXPECT_FALSE(ui.lines[0].isError);
  EXPECT_EQ(ui.lines[1].text, "100% done %s");
  EXPECT_EQ(ui.lines[2].text, "bad 7");
  EXPECT_TRUE(ui.lines[2].isError);
  // Only the two LogError calls with nullptr and "bad %d" count; LogMessage, LogText and the empty
  // string add nothing.
  EXPECT_EQ(g_run.messageCount, 2);
}

TEST_F(LogTest, ReportErrorIsSilentAfterAbortAndKeepsLastError) {
  ScriptedFrontend ui;
  plat::SetLastErrorCode(plat::kErrorAccessDenied);
  ReportError("Cannot open %s", "x");
  EXPECT_EQ(plat::LastError(), plat::kErrorAccessDenied);
  g_run.abortState = kAbortRequested;
  ReportError("Cannot open %s", "y");
  // Once an abort is requested, ReportError neither logs nor counts.
  ASSERT_EQ(ui.ErrorLines(), std::vector<std::string>{"Cannot open x"});
  EXPECT_EQ(g_run.messageCount, 1);
}

TEST_F(LogTest, LongLinesAreCut) {
  ScriptedFrontend ui;
  std::string longName(5000, 'n');
  ReportError("Cannot open %s", longName.c_str());
  ASSERT_EQ(ui.lines.size(), 1u);
  // A name of 5000 characters still yields a single line, cut to 1023 characters.
  EXPECT_EQ(ui.lines[0].text.size(), 1023u);
}

TEST_F(LogTest, ReportFileDispatchesAndTellsAbort) {
  ScriptedFrontend ui;
  EXPECT_TRUE(ReportFile("dir\\a.txt", false));
  ui.onPump = [] { g_run.abortState = kAbortRequested; };  // Cancel pressed meanwhile
  EXPECT_FALSE(ReportFile("b.txt", true));
  ASSERT_EQ(ui.lines.size(), 2u);
  EXPECT_EQ(ui.lines[0].text, "Extracting dir\\a.txt");
  EXPECT_EQ(ui.lines[1].text, "Skipping b.txt");
  // Each ReportFile pumps the frontend once. The second call returns false because its pump set
  // the abort state, yet its line is still recorded.
  EXPECT_EQ(ui.pumps, 2);
}

TEST_F(LogTest, ProgressUsesPercentOfTheWhole) {
  ScriptedFrontend ui;
  ShowProgress(400, 100);
  ShowProgress(0, 0);
  ShowProgress(10ull << 32, 5ull << 32);  // past 4 GiB
  // The first argument is the whole and the second the part done: 100 of 400 gives 25, and a zero
  // whole gives 0.
  EXPECT_EQ(ui.progress, (std::vector<unsigned>{25, 0, 50}));
}

TEST(Texts, StringTableAndRotatingBuffers) {
  EXPECT_STREQ(LoadText(104), "The file \"%s\" header is corrupt");
  EXPECT_STREQ(LoadText(127),
               "Errors encountered while performing the operation\nLook at the information "
               "window for more details");
  EXPECT_STREQ(LoadText(122), "");  // no text
  const char* first = LoadText(125);
  // Eight rotating buffers, so a caller that keeps a text past eight calls must copy it.
  for (int i = 0; i < 7; ++i) LoadText(126);
  EXPECT_STREQ(first, "Close");  // still valid after seven more calls
  LoadText(126);                 // the ninth call reuses the first buffer
  EXPECT_STREQ(first, "Error");
}

}  // namespace
