// Tests share the process-wide records of the program; each test that
// touches them starts from the state a fresh process has.
#pragma once

#include <gtest/gtest.h>

#include "report/errors.h"
#include "report/run_state.h"

class GlobalStateTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    g_run = RunState{};
    g_errors = ErrorState{};
  }
};
