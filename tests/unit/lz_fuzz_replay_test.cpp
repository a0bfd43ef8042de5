// The fuzz corpus of the LZ decoder, replayed as an ordinary test: every
// input the fuzzer kept must still run both decoders to the same result.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../../fuzz/lz_decoder_target.h"
#include "temp_dir.h"

namespace {

TEST(LzFuzzCorpus, EveryInputDecodesAlikeInBothDecoders) {
  const std::filesystem::path dir =
      std::filesystem::path(TAV_SOURCE_DIR) / "fuzz/corpus/lz_decoder";
  std::vector<std::string> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) inputs.push_back(entry.path().string());
  }
  std::sort(inputs.begin(), inputs.end());
  ASSERT_GE(inputs.size(), 5u) << dir;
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
