/*
 * Tests how KeySource::ObtainPassword gets a password through a scripted frontend that replays
 * queued answers and records the file name each question was about. An answered password is kept
 * for the run and reused by every later key source, until WipeCachedPassword clears it. An empty
 * answer only fails the call, while a cancel also sets g_run.abortState.
 */
#include "crypt/key_source.h"

#include <gtest/gtest.h>

#include "global_state.h"
#include "scripted_frontend.h"

namespace {

class KeySourceTest : public GlobalStateTest {
 protected:
  void SetUp() override {
    GlobalStateTest::SetUp();
    // Wiping in both SetUp and TearDown keeps an answer cached by one test from answering another
    // test's first question.
    WipeCachedPassword();
  }
  void TearDown() override {
    WipeCachedPassword();
    GlobalStateTest::TearDown();
  }
  ScriptedFrontend ui;
};

// One question per run: the answer reaches every later key source too,
// until the run's end forgets it.
TEST_F(KeySourceTest, AnswerIsAskedOnceAndKeptForTheRun) {
  // Only the first answer is used before the wipe, so getting "second" for the third key source
  // shows the wipe forced a new question.
  ui.passwordAnswers = {"secret", "second"};
  KeySource first, second;
  EXPECT_TRUE(first.ObtainPassword(kPasswordForData, "a.txt"));
  EXPECT_STREQ(first.password.Text(), "secret");
  EXPECT_TRUE(second.ObtainPassword(kPasswordForHeaders, "b.txt"));
  EXPECT_STREQ(second.password.Text(), "secret");
  // The header request for b.txt was answered from the cache, so only a.txt was ever asked about.
  EXPECT_EQ(ui.passwordQuestions, std::vector<std::string>{"a.txt"});
  WipeCachedPassword();
  KeySource third;
  EXPECT_TRUE(third.ObtainPassword(kPasswordForData, "c.txt"));
  EXPECT_STREQ(third.password.Text(), "second");
  EXPECT_EQ(g_run.abortState, kAbortNone);
}

TEST_F(KeySourceTest, AGivenPasswordAsksNothing) {
  KeySource keys;
  keys.password.Set("given");
  EXPECT_TRUE(keys.ObtainPassword(kPasswordForData, "a.txt"));
  EXPECT_STREQ(keys.password.Text(), "given");
  EXPECT_TRUE(ui.passwordQuestions.empty());
}

TEST_F(KeySourceTest, EmptyAnswerAsksAgainCancelAborts) {
  ui.passwordAnswers = {""};
  KeySource keys;
  EXPECT_FALSE(keys.ObtainPassword(kPasswordForData, "a.txt"));
  // An empty answer fails this call, but it is not a cancel, so the run is not aborted.
  EXPECT_EQ(g_run.abortState, kAbortNone);
  // The queue is empty now: the scripted dialog answers Cancel.
  EXPECT_FALSE(keys.ObtainPassword(kPasswordForData, "a.txt"));
  EXPECT_TRUE(keys.password.IsEmpty());
  EXPECT_EQ(ui.passwordQuestions.size(), 2u);
  EXPECT_EQ(g_run.abortState, kAbortRequested);
}

}  // namespace
