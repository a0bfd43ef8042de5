// tavpack's LZ encoder at the edge of the decoder's window: the first time
// the window fills, the encoder's longest step (a long match past the second
// bonus distance, lz::kFlushRoom bytes) starts exactly where only
// kFlushRoom bytes are left before the unwritten data (the start of the
// window). Copied whole, it would fill the window to the last byte, after
// which the window would look empty and lose everything in it; the decoder
// flushes before such a copy. The decoder's hand-overs show where it
// flushed, and so that the stream holds that step.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lz_compare.h"
#include "tavpack/codec/lz_encoder.h"
#include "tavpack/codec/lz_steps.h"
#include "unpack/decompressor.h"
#include "unpack/lz_format.h"
#include "unpack_memory_io.h"

namespace {

constexpr uint32_t kWindow = lz::kWindowSize;
// Where a step has exactly kFlushRoom bytes before the window's start.
constexpr uint32_t kLastRoom = kWindow - lz::kFlushRoom;
constexpr uint32_t kLongest = lz::kMaxLongMatch;
// Where the copied stretch comes from: far enough back for the longest
// long matches (both distance bonuses), near enough for the encoder's
// shallow searches in random data to find it (few positions in between
// share its hash).
constexpr uint32_t kSource = kLastRoom - lz::kBonusDistance2 - 1000;
constexpr uint32_t kTail = 1000;
static_assert(tavpack::MaxLongLength(kLastRoom - kSource) == lz::kFlushRoom,
              "the copy's distance allows the longest step there is");

std::string Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Random bytes up to kLastRoom, then kLongest bytes copied from kSource,
// then fresh bytes. In the random part a short stretch repeats now and then,
// the last one kQuiet bytes before kLastRoom: the encoder keeps searching
// every position (long stretches without any match are partly skipped) and
// the bytes before the copy go as literals. The bytes just before and after
// the copy differ from those around its source, so the match starts at
// kLastRoom and is exactly kLongest long.
constexpr size_t kRepeatEvery = 48;
constexpr size_t kRepeatLength = 16;
constexpr size_t kQuiet = 40;
std::string EdgeInput() {
  std::string s = Random(kLastRoom, 61);
  for (size_t at = 2000; at + kRepeatLength + kQuiet <= kLastRoom; at += kRepeatEvery)
    s.replace(at, kRepeatLength, s, at - 1000, kRepeatLength);
  s.back() = static_cast<char>(s[kSource - 1] + 1);
  s += s.substr(kSource, kLongest);
  std::string tail = Random(kTail, 62);
  tail[0] = static_cast<char>(s[kSource + kLongest] + 1);
  return s + tail;
}

class LzEncoderWindowEdge : public ::testing::TestWithParam<int> {};

TEST_P(LzEncoderWindowEdge, LongestStepIntoTheLastRoomOfTheWindowLosesNothing) {
  const std::string input = EdgeInput();
  tavpack::LzEncoder encoder(GetParam());
  std::vector<uint8_t> packed =
      encoder.Encode(reinterpret_cast<const uint8_t*>(input.data()), input.size(), false);

  MemoryUnpackIo io(std::string(packed.begin(), packed.end()));
  Decompressor decoder(io);
  decoder.destSize = static_cast<int64_t>(input.size());
  decoder.Decompress(29, false);

  // The loop flushes only once fewer than kFlushRoom bytes are left, so
  // before the copy nothing was handed on; a copy that uses all the room is
  // flushed before it, so the first hand-over ends at kLastRoom, which no
  // other path does. The copy follows, the rest at the end across the wrap.
  ASSERT_EQ(io.writes, (std::vector<size_t>{kLastRoom, kLongest, input.size() - kWindow}));
  ASSERT_EQ(io.output.size(), input.size());
  EXPECT_TRUE(io.output == input);

  // The reference decoder agrees in everything.
  lzcmp::FileInput file;
  file.packed.assign(packed.begin(), packed.end());
  file.destSize = static_cast<int64_t>(input.size());
  EXPECT_EQ(lzcmp::CompareDecoders({file}), "");
}

INSTANTIATE_TEST_SUITE_P(DefaultAndBest, LzEncoderWindowEdge,
                         ::testing::Values(tavpack::kDefaultLevel, tavpack::kBestLevel));

}  // namespace
