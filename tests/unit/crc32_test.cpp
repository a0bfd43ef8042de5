/*
 * Checks each CRC-32 update path, the bytewise, slice-by-8, carry-less-multiply and dispatched
 * ones, through one parameterised fixture that skips a path the CPU cannot run. Each update takes
 * and returns the running register. Starting from kCrcInit and inverting the result gives the
 * usual CRC-32, so "123456789" gives 0xCBF43926. Every path is held to fixed check values and to
 * the bytewise result over many lengths, alignments, start values and ways of splitting the input.
 */
#include "util/crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "util/crc32_paths.h"

namespace {

struct Path {
  const char* name;
  crc32_paths::UpdateFn update;
  // This is false when the path cannot run on this CPU, and SetUp then skips every test of that
  // path.
  bool usable;
};
// googletest calls this to print a parameter, so failures show the path name instead of raw bytes.
void PrintTo(const Path& path, std::ostream* os) { *os << path.name; }

std::vector<Path> AllPaths() {
  return {
      {"Bytewise", Crc32UpdateBytewise, true},
      {"Slice8", crc32_paths::UpdateSlice8, true},
      {"Clmul", crc32_paths::UpdateClmul, crc32_paths::ClmulUsable()},
      {"Dispatched", Crc32Update, true},
  };
}

class Crc32Path : public testing::TestWithParam<Path> {
 protected:
  void SetUp() override {
    // The tables are built before any path runs. TablesSurviveRepeatedInit shows that calling this
    // again is harmless.
    InitCrcTables();
    if (!GetParam().usable) GTEST_SKIP() << GetParam().name << " is not available on this CPU";
  }
  uint32_t Update(uint32_t crc, const void* data, size_t size) {
    return GetParam().update(crc, data, size);
  }
};

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> data(size);
  // The pattern depends on the index, so a long input is not periodic in its low bits alone.
  for (uint32_t i = 0; i < size; i++) data[i] = uint8_t(i * i + i / 251);
  return data;
}

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> data(size);
  for (uint8_t& b : data) b = uint8_t(rng());
  return data;
}

TEST_P(Crc32Path, KnownVectors) {
  struct Case {
    std::string data;
    uint32_t crc;
  };
  const Case cases[] = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {std::string(1, '\0'), 0xD202EF8Du},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {std::string(4, '\xFF'), 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    // Update returns the register without the final inversion, so it is inverted here. The empty
    // input gives 0 because the starting value inverts back to 0.
    EXPECT_EQ(~Update(kCrcInit, c.data.data(), c.data.size()), c.crc) << '"' << c.data << '"';
  }
}

TEST_P(Crc32Path, OneMebibyte) {
  std::vector<uint8_t> pattern = Pattern(1 << 20);
  EXPECT_EQ(~Update(kCrcInit, pattern.data(), pattern.size()), 0x3A3FC010u);
  std::vector<uint8_t> zeros(1 << 20, 0);
  EXPECT_EQ(~Update(kCrcInit, zeros.data(), zeros.size()), 0xA738EA1Cu);
}

// Every length up to past the folding thresholds, then random lengths, at
// every offset from a 16-aligned start, each copied so that the buffer ends
// exactly where the data ends (an over-read shows under the sanitizers).
TEST_P(Crc32Path, MatchesBytewiseAtEveryAlignment) {
  std::mt19937 rng(12345);
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 300; n++) lengths.push_back(n);
  // The random lengths reach up to 5000, and the source has 16 extra bytes so that the largest
  // alignment still fits.
  for (int i = 0; i < 150; i++) lengths.push_back(rng() % 5001);
  const std::vector<uint8_t> source = RandomBytes(5000 + 16, 99);
  for (size_t length : lengths) {
    for (size_t align = 0; align < 16; align++) {
      // The buffer is copied so that it ends exactly at the last data byte.
      std::vector<uint8_t> buffer(source.begin(), source.begin() + align + length);
      const uint8_t* data = buffer.data() + align;
      // Most start values are random, so the paths must agree for any register and not only for
      // kCrcInit.
      uint32_t start = (length % 3 == 0) ? kCrcInit : uint32_t(rng());
      ASSERT_EQ(Update(start, data, length), Crc32UpdateBytewise(start, data, length))
          << "length " << length << " alignment " << align << " start " << start;
    }
  }
}

TEST_P(Crc32Path, MatchesBytewiseOnLargeInputs) {
  // The source size covers the longest length, (3 << 20) + 63, plus the largest alignment of 13.
  const std::vector<uint8_t> source = RandomBytes((3 << 20) + 64 + 16, 7);
  const size_t lengths[] = {(1 << 20), (1 << 20) + 1, (3 << 20) + 63, 65536 + 48, 999983};
  for (size_t length : lengths) {
    for (size_t align : {0, 1, 8, 13}) {
      const uint8_t* data = source.data() + align;
      ASSERT_EQ(Update(kCrcInit, data, length), Crc32UpdateBytewise(kCrcInit, data, length))
          << "length " << length << " alignment " << align;
    }
  }
}

TEST_P(Crc32Path, ChainsAcrossSplits) {
  const std::vector<uint8_t> data = RandomBytes(20000, 3);
  const uint32_t whole = Crc32UpdateBytewise(kCrcInit, data.data(), data.size());
  std::mt19937 rng(77);
  for (int round = 0; round < 200; round++) {
    uint32_t crc = kCrcInit;
    size_t done = 0;
    while (done < data.size()) {
      // Mostly short pieces, sometimes long ones, so that both kinds of
      // update meet at every kind of boundary.
      size_t piece = (rng() % 4 == 0) ? rng() % 3000 : rng() % 70;
      // This clamps the last piece so it ends at the end of the data.
      if (piece > data.size() - done) piece = data.size() - done;
      crc = Update(crc, data.data() + done, piece);
      done += piece;
    }
    ASSERT_EQ(crc, whole) << "round " << round;
  }
}

// Each instance takes its path name as the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(AllPaths, Crc32Path, testing::ValuesIn(AllPaths()),
                         [](const testing::TestParamInfo<Path>& info) { return info.param.name; });

TEST(Crc32, WholeBufferHelper) {
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32("", 0), 0u);
}

TEST(Crc32, DispatcherTakesTheFoldingPathWhenTheCpuHasIt) {
  crc32_paths::UpdateFn expected =
      crc32_paths::ClmulUsable() ? crc32_paths::UpdateClmul : crc32_paths::UpdateSlice8;
  // SelectedPath must be the folding path when ClmulUsable reports it, and otherwise slice-by-8.
  EXPECT_EQ(crc32_paths::SelectedPath(), expected);
}

TEST(Crc32, TablesSurviveRepeatedInit) {
  InitCrcTables();
  InitCrcTables();
  EXPECT_EQ(~Crc32UpdateBytewise(kCrcInit, "123456789", 9), 0xCBF43926u);
}

}  // namespace
