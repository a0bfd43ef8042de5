/*
 * Tests the two user prompts, the password question and the replace question, with a scripted
 * front end playing the user. Each test queues the answers the front end gives, calls AskPassword
 * or AskReplace, and then checks three things: the returned decision, the questions recorded, and
 * the switches and abort state left in g_run.
 */
#include "report/prompts.h"

#include <gtest/gtest.h>

#include <cstring>

#include "global_state.h"
#include "platform/platform.h"
#include "scripted_frontend.h"
#include "temp_dir.h"

namespace {

// ui plays the user: tests fill its answer queues and read back the questions it recorded.
class PromptsTest : public GlobalStateTest {
 protected:
  ScriptedFrontend ui;
};

TEST_F(PromptsTest, PasswordQuestionOutcomes) {
  char out[128];
  ui.passwordAnswers = {"secret"};
  EXPECT_TRUE(AskPassword(1, "a.txt", out, sizeof(out)));
  EXPECT_STREQ(out, "secret");
  // OK on an empty field: no password, no abort.
  ui.passwordAnswers = {""};
  EXPECT_FALSE(AskPassword(1, "b.txt", out, sizeof(out)));
  EXPECT_STREQ(out, "");
  EXPECT_EQ(g_run.abortState, kAbortNone);
  EXPECT_EQ(ui.passwordQuestions, (std::vector<std::string>{"a.txt", "b.txt"}));
  // The queue is empty now: the scripted dialog answers Cancel.
  std::strcpy(out, "left over");
  EXPECT_FALSE(AskPassword(1, "c.txt", out, sizeof(out)));
  // Every byte of the 128-byte buffer is checked, not just the first, so the "left over" text must
  // be wiped entirely on cancel.
  for (char c : out) EXPECT_EQ(c, 0);
  EXPECT_EQ(g_run.abortState, kAbortRequested);
}

TEST_F(PromptsTest, ReplaceDecisionsAndTheirSideEffects) {
  TempDir dir;
  const std::string existing = dir.File("old.txt");
  WriteWholeFile(existing, "old");
  struct Case {
    std::vector<ReplaceAnswer> answers;
    std::vector<std::string> renames;
    ReplaceDecision decision;
    int overwriteAll, skipExisting, abortState;
    bool readOnlyCleared;
    int questions;
  };
  // Each row gives the queued answers, the queued rename answers, the expected decision, the
  // expected g_run switches, whether read-only was cleared, and the number of questions asked.
  const Case cases[] = {
      {{kReplaceYes}, {}, kDecisionReplace, 0, 0, 0, true, 1},
      {{kReplaceNo}, {}, kDecisionSkip, 0, 0, 0, false, 1},
      {{kReplaceYesToAll}, {}, kDecisionReplace, 1, 0, 0, true, 1},
      {{kReplaceNoToAll}, {}, kDecisionSkip, 0, 1, 0, false, 1},
      {{kReplaceCancel}, {}, kDecisionCancel, 0, 0, 1, false, 1},
      {{kReplaceRename}, {"new.txt"}, kDecisionRename, 0, 0, 0, false, 1},
      // The rename prompt cancelled: the replace question comes again.
      {{kReplaceRename, kReplaceNo}, {}, kDecisionSkip, 0, 0, 0, false, 2},
      {{kReplaceNotShown}, {}, kDecisionNone, 0, 0, 0, false, 1},
  };
  for (const Case& c : cases) {
    // Resetting is needed because a YesToAll row leaves overwriteAll at 1, which would make the
    // next row answer without asking.
    GlobalStateTest::Reset();
    ui.replaceQuestions.clear();
    ui.replaceAnswers.assign(c.answers.begin(), c.answers.end());
    ui.renameAnswers.assign(c.renames.begin(), c.renames.end());
    // Read-only is set again before each row, so readOnlyCleared reflects only that row's answer.
    plat::SetAttributesA(existing.c_str(), plat::kAttrReadOnly);
    char name[kMaxPath];
    std::strcpy(name, existing.c_str());
    ReplaceDecision decision = kDecisionNone;
    AskReplace(&decision, name, 3, 0);
    SCOPED_TRACE(static_cast<int>(c.answers[0]));
    EXPECT_EQ(decision, c.decision);
    EXPECT_EQ(g_run.overwriteAll, c.overwriteAll);
    EXPECT_EQ(g_run.skipExisting, c.skipExisting);
    EXPECT_EQ(g_run.abortState, c.abortState);
    EXPECT_EQ(static_cast<int>(ui.replaceQuestions.size()), c.questions);
    bool readOnly = (plat::GetAttributesA(existing.c_str()) & plat::kAttrReadOnly) != 0;
    EXPECT_EQ(readOnly, !c.readOnlyCleared);
    if (c.decision == kDecisionRename) {
      EXPECT_STREQ(name, "new.txt");
    }
  }
  plat::SetAttributesA(existing.c_str(), 0);
}

TEST_F(PromptsTest, SwitchesAnswerWithoutAQuestion) {
  char name[kMaxPath] = "does-not-matter.txt";
  ReplaceDecision decision = kDecisionNone;
  g_run.skipExisting = 1;
  AskReplace(&decision, name, 0, 0);
  EXPECT_EQ(decision, kDecisionSkip);
  g_run.overwriteAll = 1;  // tested first
  AskReplace(&decision, name, 0, 0);
  EXPECT_EQ(decision, kDecisionReplace);
  // Both answers came from the switches, so the front end was never asked.
  EXPECT_TRUE(ui.replaceQuestions.empty());
}

}  // namespace
