// tavpack's LZ encoder against the decoders: every stream it makes, at every
// level, must decode with the Decompressor to exactly its input, and the reference
// decoder must agree in everything. Cases: empty, one byte, runs, random and
// text data, repeats near the window's size, several blocks, solid chains.
#include "tavpack/codec/lz_encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lz_compare.h"
#include "tavpack/codec/huffman_builder.h"
#include "tavpack/codec/lz_steps.h"

namespace {

using tavpack::LzEncoder;

std::string Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Words from a small vocabulary: many matches at all kinds of distances.
std::string Text(size_t n, uint32_t seed) {
  static const char* const kWords[] = {"the ",  "window ", "of ",    "match ", "distance ",
                                       "and ",  "block ",  "table ", "a ",     "length\n",
                                       "bits ", "code ",   "tav ",   "42 ",    "symbol, "};
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) s += kWords[rng() % 15];
  s.resize(n);
  return s;
}

// Structured binary: records of 16 bytes with slowly changing fields, which
// gives far distances with equal low bits.
std::string Records(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s;
  uint32_t id = 0;
  while (s.size() < n) {
    char rec[16];
    for (int i = 0; i < 16; ++i) rec[i] = static_cast<char>(i < 4 ? (id >> (8 * i)) : rng() % 3);
    s.append(rec, 16);
    if (rng() % 4 == 0) s += Random(16 + rng() % 200, id);
    ++id;
  }
  s.resize(n);
  return s;
}

// A random block, far filler, and the block again, just inside the window.
std::string FarRepeat(uint32_t distance) {
  std::string block = Random(3000, 7);
  std::string s = block + Random(distance - block.size(), 8) + block + Text(1000, 9);
  return s;
}

// Runs of short periods (1 to 12 bytes), each some hundred bytes long:
// matches that overlap their own source and long copies at tiny distances.
std::string PeriodicRuns(uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s;
  for (int round = 0; round < 20; ++round) {
    for (size_t period = 1; period <= 12; ++period) {
      std::string unit = Random(period, rng());
      size_t length = 300 + rng() % 400;
      for (size_t i = 0; i < length; ++i) s += unit[i % period];
      s += static_cast<char>(rng());
    }
  }
  return s;
}

// Rows of 64 bytes whose 8-byte pieces copy the same place 1, 2, 3 or 5
// rows up, now and then with a changed byte: the same four distances in
// turn, equal copies one after another (the repeat of the last match), and
// matches that end in a literal and go on at a recent distance.
std::string RecentDistances(size_t rows, uint32_t seed) {
  std::mt19937 rng(seed);
  const size_t kRow = 64;
  std::string s = Random(5 * kRow, seed);
  static const size_t kBack[4] = {1, 2, 3, 5};
  for (size_t r = 0; r < rows; ++r) {
    size_t back = kBack[rng() % 4];
    for (size_t piece = 0; piece < kRow; piece += 8) {
      if (rng() % 3 == 0) back = kBack[rng() % 4];
      for (size_t i = 0; i < 8; ++i) s += s[s.size() - back * kRow];
      if (rng() % 5 == 0) s[s.size() - 1 - rng() % 8] = static_cast<char>(rng());
    }
  }
  return s;
}

// One unit of ten bytes after each of a run of random bytes: the same match
// (length and distance) again and again.
std::string SameMatchAgain(uint32_t seed) {
  std::mt19937 rng(seed);
  std::string unit = Random(10, seed);
  std::string s;
  for (int i = 0; i < 5000; ++i) s += static_cast<char>(rng() % 4) + unit;
  return s;
}

struct Case {
  const char* name;
  std::string data;
};

std::vector<Case> Cases() {
  return {
      {"empty", ""},
      {"one byte", "x"},
      {"two bytes", "ab"},
      {"all equal", std::string(100000, 'a')},
      {"random", Random(100000, 1)},
      {"text", Text(200000, 2)},
      {"records", Records(200000, 3)},
      {"mixed blocks", Text(100000, 4) + Random(100000, 5) + Text(100000, 6) +
                           std::string(70000, '\0') + Records(100000, 7)},
      {"far repeat past the second bonus", FarRepeat(0x40000 + 5)},
      {"periodic runs", PeriodicRuns(51)},
      {"four recent distances", RecentDistances(3000, 52)},
      {"the same match again", SameMatchAgain(53)},
  };
}

// Decodes a chain of packed files with both decoders and compares them with
// the inputs.
void ExpectChainDecodes(const std::vector<std::vector<uint8_t>>& packed,
                        const std::vector<std::string>& inputs, bool solid) {
  std::vector<lzcmp::FileInput> files;
  for (size_t i = 0; i < packed.size(); ++i) {
    lzcmp::FileInput f;
    f.packed.assign(packed[i].begin(), packed[i].end());
    f.solid = solid && i > 0;
    f.destSize = static_cast<int64_t>(inputs[i].size());
    files.push_back(f);
  }
  std::vector<std::string> outputs;
  ASSERT_EQ(lzcmp::CompareDecoders(files, &outputs), "");
  ASSERT_EQ(outputs.size(), inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(outputs[i].size(), inputs[i].size());
    EXPECT_TRUE(outputs[i] == inputs[i]);
  }
}

std::vector<uint8_t> Encode(LzEncoder* encoder, const std::string& s, bool solid) {
  return encoder->Encode(reinterpret_cast<const uint8_t*>(s.data()), s.size(), solid);
}

class LzEncoderLevels : public ::testing::TestWithParam<int> {};

TEST_P(LzEncoderLevels, EveryCaseDecodesToItsInput) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    LzEncoder encoder(GetParam());
    std::vector<uint8_t> packed = Encode(&encoder, c.data, false);
    ExpectChainDecodes({packed}, {c.data}, false);
  }
}

TEST_P(LzEncoderLevels, SolidChainDecodesAndReusesEarlierFiles) {
  std::string shared = Text(60000, 11);
  std::vector<std::string> inputs = {shared, "", Random(5000, 12) + shared, "z",
                                     Records(80000, 13) + shared.substr(100, 20000)};
  LzEncoder solid(GetParam()), alone(GetParam());
  std::vector<std::vector<uint8_t>> packed;
  size_t solidSize = 0, aloneSize = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    packed.push_back(Encode(&solid, inputs[i], i > 0));
    solidSize += packed.back().size();
    aloneSize += Encode(&alone, inputs[i], false).size();
  }
  ExpectChainDecodes(packed, inputs, true);
  // The repeated text costs little the second time round (the fast levels
  // search too few candidates to find it among the words' nearer copies).
  EXPECT_LE(solidSize, aloneSize + 16);
  if (GetParam() >= 3) {
    EXPECT_LT(solidSize + 10000, aloneSize);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LzEncoderLevels, ::testing::Values(1, 2, 3, 4, 5));

TEST(LzEncoder, SeveralFilesWithOneEncoderStartOverWithoutSolid) {
  LzEncoder encoder(3);
  std::vector<std::string> inputs = {Text(40000, 21), Text(40000, 21), Random(300, 22)};
  std::vector<std::vector<uint8_t>> packed;
  for (const std::string& s : inputs) packed.push_back(Encode(&encoder, s, false));
  ExpectChainDecodes(packed, inputs, false);
  EXPECT_EQ(packed[0], packed[1]);
}

TEST(LzEncoder, ShrinksRedundantDataAndBarelyGrowsRandomData) {
  LzEncoder encoder(3);
  EXPECT_LT(Encode(&encoder, std::string(100000, 'a'), false).size(), 200u);
  EXPECT_LT(Encode(&encoder, Text(300000, 2), false).size(), 300000u / 4);
  std::string random = Random(100000, 1);
  EXPECT_LT(Encode(&encoder, random, false).size(), random.size() + random.size() / 50);
}

TEST(LzEncoder, FindsMatchesAfterLongStretchesOfNoise) {
  // Noise long enough that the searches thin out, then copies of a block
  // seen before: each must still be found, losing at most a few dozen of its
  // bytes.
  std::string early = Random(4000, 61);
  std::string data = early + Random(300000, 62) + early.substr(0, 3000) + Random(200000, 63) +
                     early.substr(1000, 300);
  std::string unlike = early + Random(300000, 62) + Random(3000, 66) + Random(200000, 63) +
                       Random(300, 67);
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE(level);
    LzEncoder encoder(level);
    std::vector<uint8_t> packed = Encode(&encoder, data, false);
    ExpectChainDecodes({packed}, {data}, false);
    size_t unlikeSize = Encode(&encoder, unlike, false).size();
    // Found again, the 3300 bytes cost next to nothing.
    EXPECT_LT(packed.size() + 3000, unlikeSize);
  }
}

TEST(LzEncoder, OutputIsDeterministic) {
  std::string data = Text(100000, 31) + Records(100000, 32);
  LzEncoder a(5), b(5);
  EXPECT_EQ(Encode(&a, data, false), Encode(&b, data, false));
}

TEST(LzEncoder, RepeatAtTheEdgeOfTheWindow) {
  // Filler of 8 byte values (3 bits a byte as literals) between two copies
  // of a random block, the second just inside the window from the first.
  // (Few values keep the match finder's walks among recent positions, which
  // keeps this test quick.)
  std::string block = Random(3000, 7);
  std::string filler = Random(0x400000 - 1 - 2 * block.size(), 8);
  for (char& c : filler) c = static_cast<char>(c & 7);
  std::string data = block + filler + block;
  std::string unlike = block + filler + Random(block.size(), 9);
  for (int level : {1, 3}) {
    LzEncoder encoder(level);
    std::vector<uint8_t> packed = Encode(&encoder, data, false);
    ExpectChainDecodes({packed}, {data}, false);
    // The far copy was found: it costs a few bytes, not its own 3000.
    EXPECT_LT(packed.size() + 2500, Encode(&encoder, unlike, false).size());
  }
}

TEST(LzEncoder, LargerThanTheWindow) {
  std::string data = Text(0x400000 + 300000, 41);
  LzEncoder encoder(1);
  std::vector<uint8_t> packed = Encode(&encoder, data, false);
  ExpectChainDecodes({packed}, {data}, false);
}

TEST(LzEncoder, BestLevelAcrossTheWindowsWrap) {
  // A random 64K block over and over with a byte changed every few K: long
  // matches across the decoder's window wrap, cut by the changed bytes.
  std::string block = Random(0x10000, 42);
  std::mt19937 rng(43);
  std::string data;
  while (data.size() < 0x400000 + 200000) {
    data += block;
    for (int i = 0; i < 16; ++i) data[data.size() - 1 - rng() % block.size()] = static_cast<char>(rng());
  }
  LzEncoder encoder(5);
  std::vector<uint8_t> packed = Encode(&encoder, data, false);
  ExpectChainDecodes({packed}, {data}, false);
  EXPECT_LT(packed.size(), block.size() + data.size() / 50);
}

TEST(LzEncoder, OptimalLevelsPackSmallerThanLazyOnes) {
  for (const std::string& data : {Text(200000, 44), Records(200000, 45), RecentDistances(3000, 46)}) {
    LzEncoder lazy(3), best(5);
    size_t lazySize = Encode(&lazy, data, false).size();
    size_t bestSize = Encode(&best, data, false).size();
    EXPECT_LT(bestSize, lazySize);
  }
}

TEST(LzEncoder, DistanceSlotsCoverEveryDistance) {
  for (uint32_t distance = 1; distance <= lz::kWindowSize; ++distance) {
    int slot = tavpack::DistanceSlot(distance);
    ASSERT_GE(slot, 0);
    ASSERT_LT(slot, lz::kDistanceSymbols);
    uint32_t offset = distance - 1 - lz::kDistanceSlots.base[slot];
    ASSERT_LT(offset, 1u << lz::kDistanceSlots.bits[slot]) << distance;
  }
}

TEST(HuffmanBuilder, LengthsAreLimitedAndFormAPrefixCode) {
  // Fibonacci frequencies make a plain Huffman code far deeper than 15.
  std::vector<uint32_t> freqs(40);
  freqs[0] = freqs[1] = 1;
  for (size_t i = 2; i < freqs.size(); ++i) freqs[i] = freqs[i - 1] + freqs[i - 2];
  freqs.push_back(0);
  std::vector<uint8_t> lengths = tavpack::BuildCodeLengths(freqs.data(), 41);
  uint64_t kraft = 0;
  for (size_t i = 0; i < 40; ++i) {
    EXPECT_GE(lengths[i], 1);
    EXPECT_LE(lengths[i], 15);
    kraft += 1ull << (15 - lengths[i]);
  }
  EXPECT_EQ(lengths[40], 0);
  EXPECT_LE(kraft, 1ull << 15);
  EXPECT_LE(lengths[39], lengths[0]);
  uint32_t one[3] = {0, 5, 0};
  EXPECT_EQ(tavpack::BuildCodeLengths(one, 3), (std::vector<uint8_t>{0, 1, 0}));
}

}  // namespace
