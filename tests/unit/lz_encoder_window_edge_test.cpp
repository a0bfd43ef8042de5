// tavpack's LZ encoder at the edge of the decoder's window: the first time
// the window fills, the encoder's longest step starts exactly where only
// kFlushRoom bytes are left before the unwritten data (the start of the
// window). The decoder's hand-overs show where it flushed, and so which
// steps the stream holds.
//
// A step that uses all of that room would fill the window to the last byte,
// after which it would look empty; the decoder flushes before such a copy.
// Whether the encoder's streams need that flush depends on its longest
// step, kMaxMatch: at 257 bytes (the longest match of every kind) it leaves
// 3 bytes of the room, and the loop flushes right after the copy; a longest
// step of kFlushRoom bytes would take the flush before the copy instead.
// The expected hand-overs follow the encoder's limit, so the test checks
// whichever of the two its streams reach.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lz_compare.h"
#include "tavpack/lz_encoder.h"
#include "tavpack/lz_steps.h"
#include "unpack/lz_decoder.h"
#include "unpack/lz_format.h"
#include "unpack_memory_io.h"

namespace {

constexpr uint32_t kWindow = lz::kWindowSize;
// Where a step has exactly kFlushRoom bytes before the window's start.
constexpr uint32_t kLastRoom = kWindow - lz::kFlushRoom;
constexpr uint32_t kLongest = tavpack::kMaxMatch;
static_assert(kLongest <= lz::kFlushRoom, "no step is longer than the room the loop keeps");
// Where the copied stretch comes from: far enough back for the longest
// long matches (both distance bonuses), near enough for the encoder's
// shallow searches in random data to find it (few positions in between
// share its hash).
constexpr uint32_t kSource = kLastRoom - lz::kBonusDistance2 - 1000;
constexpr uint32_t kTail = 1000;

std::string Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Random bytes up to kLastRoom (in which the encoder finds at most a few
// short matches, none reaching the copy), then kLongest bytes copied from
// kSource, then fresh bytes. The bytes just before and after the copy
// differ from those around its source, so the match starts at kLastRoom and
// is exactly kLongest long.
std::string EdgeInput() {
  std::string s = Random(kLastRoom, 61);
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
  LzDecoder decoder(io);
  decoder.destSize = static_cast<int64_t>(input.size());
  decoder.Decompress(29, false);

  // The loop flushes only once fewer than kFlushRoom bytes are left, so
  // before the copy nothing was handed on. A copy that uses all the room
  // is flushed before: the first hand-over ends at kLastRoom, which no
  // other path does. A shorter one is flushed right after: the first
  // hand-over ends where it ended, kLongest bytes later; as no step is
  // longer and the room before it was at least kFlushRoom, that places a
  // kLongest step at kLastRoom. The rest comes at the end, across the wrap.
  const uint32_t firstFlush = kLongest >= lz::kFlushRoom ? kLastRoom : kLastRoom + kLongest;
  ASSERT_EQ(io.writes, (std::vector<size_t>{firstFlush, kWindow - firstFlush,
                                            input.size() - kWindow}));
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
