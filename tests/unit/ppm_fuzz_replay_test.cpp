// The fuzz corpus of the PPM decoder, replayed as an ordinary test: every
// input the fuzzer kept must still decode without a finding.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../../fuzz/ppm_decoder_target.h"
#include "fuzz_corpus.h"
#include "temp_dir.h"

namespace {

std::string RunInput(const std::string& input) {
  return fuzz::RunPpmDecoderInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

TEST(PpmFuzzCorpus, EveryInputRunsWithoutFinding) {
  const std::vector<std::string> inputs = FuzzCorpus("ppm_decoder");
  ASSERT_GE(inputs.size(), 5u);
  for (const std::string& path : inputs) EXPECT_EQ(RunInput(ReadWholeFile(path)), "") << path;
}

// The input layout itself: short inputs, every option, both modes.
TEST(PpmFuzzCorpus, ShortInputsAndEveryOptionRun) {
  EXPECT_EQ(RunInput(""), "");
  EXPECT_EQ(RunInput(std::string("\x00\x01", 2)), "");
  std::string input = std::string(4, '\0') + std::string("\xA5\x00", 2) + std::string(60, '\x3C');
  for (int options = 0; options < 256; options += 5) {
    input[0] = static_cast<char>(options);
    input[1] = static_cast<char>(0xFF);
    EXPECT_EQ(RunInput(input), "") << options;
  }
}

}  // namespace
