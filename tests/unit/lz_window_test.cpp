// The window: copies at every kind of distance and across the wrap against a
// byte-by-byte model, the output path (flushes, pieces at the wrap, the
// destSize limit), and no step ever losing unwritten bytes, including
// copies longer than the flush room.
#include "unpack/lz_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "unpack_memory_io.h"

namespace {

constexpr uint32_t kSize = lz::kWindowSize;
constexpr int64_t kUnlimited = 0x7FFFFFFF00000000ll;

// The window as plain bytes, written through masks one byte at a time, and
// the whole output in order.
struct Model {
  std::vector<uint8_t> window = std::vector<uint8_t>(kSize, 0);
  uint32_t pos = 0;
  std::string output;
  bool keepOutput = true;
  uint64_t produced = 0;
  void Put(uint8_t b) {
    window[pos] = b;
    pos = (pos + 1) & (kSize - 1);
    if (keepOutput) output += static_cast<char>(b);
    ++produced;
  }
  void Copy(uint32_t length, uint32_t distance) {
    uint32_t src = pos - distance;
    for (uint32_t i = 0; i < length; ++i) Put(window[(src + i) & (kSize - 1)]);
  }
};

struct Harness {
  MemoryUnpackIo io;
  std::unique_ptr<LzWindow> window{new LzWindow(io)};
  Model model;
  explicit Harness(int64_t destSize = kUnlimited) { window->StartFile(destSize); }
  // One step of a decoder: the loop's flush rule, then the operation.
  void Literal(uint8_t b) {
    if (window->NeedsFlush()) window->Flush();
    window->PutByte(b);
    model.Put(b);
  }
  void Copy(uint32_t length, uint32_t distance) {
    if (window->NeedsFlush()) window->Flush();
    ASSERT_TRUE(window->CopyMatch(length, distance));
    model.Copy(length, distance);
  }
  // Up to the fill position `to` (going forward, around the wrap): random
  // literals at first, then copies from far back, which keep the content
  // varied at little cost, and literals for the last stretch. Copies of up
  // to `longest` bytes (any length but the LZ decoder's stays below 261).
  void FillTo(uint32_t to, std::mt19937& rng, uint32_t longest = 260) {
    while (model.produced < 150000 && model.pos != to) Literal(static_cast<uint8_t>(rng()));
    for (uint32_t gap; (gap = (to - model.pos) & (kSize - 1)) > 600;) {
      Copy(gap - 300 < longest ? gap - 300 : longest, 100000 + rng() % 50000);
    }
    while (model.pos != to) Literal(static_cast<uint8_t>(rng()));
  }
  void ExpectSameWindow() {
    ASSERT_EQ(window->FillPos(), model.pos);
    ASSERT_EQ(memcmp(window->Data(), model.window.data(), kSize), 0);
  }
};

TEST(LzWindow, StartsZeroFilled) {
  Harness h;
  h.Copy(5, 3);  // reaches before any data
  h.window->Flush();
  EXPECT_EQ(h.io.output, std::string(5, '\0'));
}

TEST(LzWindow, CopiesLikeByteByByteEverywhere) {
  std::mt19937 rng(1);
  // The cases go around the window many times: no output kept (destSize 0).
  Harness h(0);
  h.model.keepOutput = false;
  struct Case {
    uint32_t at;  // fill position before the copy
    uint32_t length;
    uint32_t distance;
  };
  // Overlapping (distance < length) at every small distance, far copies,
  // distances 0 and of the window size (the bytes stay), sources ahead of
  // the destination (distance near the window size), and every way of
  // touching the window's end.
  std::vector<Case> cases;
  for (uint32_t d = 0; d <= 20; ++d) cases.push_back({100000 + 1000 * d, 260, d});
  uint32_t at = 200000;
  for (uint32_t d : {255u, 256u, 259u, 260u, 261u, 5000u, kSize - 300, kSize - 1, kSize}) {
    cases.push_back({at += 1000, 260, d});
  }
  // Each of these goes once around the window.
  for (uint32_t end : {kSize - 260, kSize - 259, kSize - 1}) {
    for (uint32_t d : {1u, 8u, 9u, 300u, kSize - 3}) cases.push_back({end, 260, d});
  }
  cases.push_back({kSize - 10, 287, 2});  // the longest copy of the PPM decoder
  // After the wrap: sources across it, or ending right at it.
  at = 1000;
  for (uint32_t over : {1u, 4u, 259u, 260u, 261u, 5000u}) {
    cases.push_back({at, 260, at + over});
    at += 1003;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at << " " << c.length << " " << c.distance);
    h.FillTo(c.at, rng, 1u << 20);
    h.Copy(c.length, c.distance);
    h.ExpectSameWindow();
    // Literals between the cases keep the history varied.
    for (int i = 0; i < 300; ++i) h.Literal(static_cast<uint8_t>(rng()));
  }
  EXPECT_TRUE(h.io.writes.empty());
}

TEST(LzWindow, FlushWritesTheWrapInTwoPieces) {
  std::mt19937 rng(2);
  Harness h;
  h.FillTo(kSize - 1000, rng);
  h.window->Flush();
  h.FillTo(500, rng);
  h.window->Flush();
  EXPECT_EQ(h.io.writes, (std::vector<size_t>{kSize - 1000, 1000, 500}));
  EXPECT_EQ(h.io.output, h.model.output);
  EXPECT_EQ(h.window->WrittenSize(), static_cast<int64_t>(kSize + 500));
}

TEST(LzWindow, TheLoopFlushesOnceFewerThan260BytesAreLeft) {
  std::mt19937 rng(3);
  Harness h;
  h.FillTo(kSize - 260, rng);
  EXPECT_FALSE(h.window->NeedsFlush());  // 260 left: room for any LZ step
  h.Literal(1);
  EXPECT_TRUE(h.window->NeedsFlush());
  EXPECT_TRUE(h.io.writes.empty());
  h.Literal(2);
  EXPECT_EQ(h.io.writes, (std::vector<size_t>{kSize - 259}));
}

// A copy that would reach or pass the first unwritten byte: the 260-byte
// match into a room of exactly 260 (the window would be full and look
// empty), and longer copies into smaller rooms. Nothing is lost.
TEST(LzWindow, ACopyNeverReachesUnwrittenBytes) {
  for (uint32_t length : {260u, 261u, 287u}) {
    for (uint32_t room : {260u, 270u, length}) {
      if (room > length) continue;
      SCOPED_TRACE(testing::Message() << "length " << length << " room " << room);
      std::mt19937 rng(length + room);
      Harness h;
      h.FillTo(kSize - room, rng);
      ASSERT_FALSE(h.window->NeedsFlush());
      h.Copy(length, 300000);
      EXPECT_EQ(h.io.writes, (std::vector<size_t>{kSize - room}));  // flushed before the copy
      for (int i = 0; i < 1000; ++i) h.Literal(static_cast<uint8_t>(rng()));
      h.window->Flush();
      ASSERT_EQ(h.io.output.size(), h.model.output.size());
      EXPECT_TRUE(h.io.output == h.model.output);
    }
  }
}

TEST(LzWindow, CopiesBelowTheRoomDoNotFlush) {
  std::mt19937 rng(4);
  Harness h;
  h.FillTo(kSize - 287, rng);
  h.Copy(286, 1000);
  EXPECT_TRUE(h.io.writes.empty());
}

TEST(LzWindow, OutputIsLimitedToDestSize) {
  std::mt19937 rng(5);
  struct Case {
    int64_t destSize;
    std::vector<size_t> writes;
    int64_t written;
  };
  for (const Case& c : {Case{0, {}, 0}, Case{100, {100}, kSize - 1000},
                        Case{kSize - 1000, {kSize - 1000}, kSize - 1000},
                        Case{kSize - 990, {kSize - 1000, 10}, kSize}}) {
    SCOPED_TRACE(c.destSize);
    Harness h(c.destSize);
    h.FillTo(kSize - 1000, rng);
    h.window->Flush();
    h.FillTo(500, rng);
    h.window->Flush();
    EXPECT_EQ(h.io.writes, c.writes);
    EXPECT_EQ(h.window->WrittenSize(), c.written);
    EXPECT_EQ(h.window->PastDestSize(), c.written > c.destSize);
    EXPECT_EQ(h.io.output, h.model.output.substr(0, h.io.output.size()));
  }
}

TEST(LzWindow, AFlushBeforeACopyThatEndsTheFileCopiesNothing) {
  std::mt19937 rng(6);
  Harness h(10);
  h.FillTo(kSize - 260, rng);
  EXPECT_FALSE(h.window->CopyMatch(260, 5));
  EXPECT_TRUE(h.window->PastDestSize());
  EXPECT_EQ(h.window->FillPos(), kSize - 260);
  EXPECT_EQ(h.io.output, h.model.output.substr(0, 10));
}

}  // namespace
