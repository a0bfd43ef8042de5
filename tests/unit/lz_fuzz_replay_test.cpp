// The fuzz corpus of the LZ decoder, replayed as an ordinary test: every
// input the fuzzer kept must still run both decoders to the same result.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../../fuzz/lz_decoder_target.h"
#include "fuzz_corpus.h"
#include "temp_dir.h"

namespace {

TEST(LzFuzzCorpus, EveryInputDecodesAlikeInBothDecoders) {
  const std::vector<std::string> inputs = FuzzCorpus("lz_decoder");
  ASSERT_GE(inputs.size(), 5u);
  for (const std::string& path : inputs) {
    const std::string bytes = ReadWholeFile(path);
    EXPECT_EQ(fuzz::RunLzDecoderInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
              "")
        << path;
  }
}

// The input layout itself: options, size and the split into files.
TEST(LzFuzzCorpus, ShortInputsAndEveryOptionRun) {
  std::string input(4, '\0');
  EXPECT_EQ(fuzz::RunLzDecoderInput(reinterpret_cast<const uint8_t*>(input.data()), 3), "");
  input += std::string(200, '\x3C');
  for (int options = 0; options < 256; options += 7) {
    input[0] = static_cast<char>(options);
    input[1] = static_cast<char>(0xFF);
    input[2] = static_cast<char>(options);
    input[3] = static_cast<char>(0xFF);
    EXPECT_EQ(fuzz::RunLzDecoderInput(reinterpret_cast<const uint8_t*>(input.data()), input.size()),
              "")
        << options;
  }
}

}  // namespace
