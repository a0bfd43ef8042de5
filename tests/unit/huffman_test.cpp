// Huffman tables: the boundary cases of the format, canonical codes read
// back, and the quick look-up against the plain limit search for every
// possible 16-bit peek over many length sets (valid, incomplete, over-full).
#include "unpack/huffman.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "lz_stream_writer.h"

namespace {

struct Decoded {
  uint32_t symbol;
  int bits;
};

// Decodes the 16-bit value v (followed by zeros) with the product's code.
Decoded DecodeValue(const HuffmanTable& table, uint32_t v) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  BitReader r;
  r.AttachMemory(bytes, 2);
  uint32_t symbol = DecodeSymbol(r, table);
  return {symbol, r.Position() * 8 + r.BitOffset()};
}

// The plain search over the limits, as the table's fields define it.
Decoded SearchLimits(const HuffmanTable& t, uint32_t v) {
  v &= 0xFFFE;
  int length = 1;
  while (length < 15 && !(v < t.limit[length])) ++length;
  uint32_t index = t.firstIndex[length] + ((v - t.limit[length - 1]) >> (16 - length));
  if (index >= t.symbolCount) index = 0;
  return {t.symbols[index], length};
}

HuffmanTable Build(const std::vector<uint8_t>& lengths) {
  HuffmanTable t;
  BuildTable(lengths.data(), static_cast<int>(lengths.size()), &t);
  return t;
}

TEST(Huffman, AllZeroLengthsDecodeSymbolZeroIn15Bits) {
  HuffmanTable t = Build(std::vector<uint8_t>(299, 0));
  for (uint32_t v : {0u, 1u, 0x8000u, 0xFFFFu}) {
    Decoded d = DecodeValue(t, v);
    EXPECT_EQ(d.symbol, 0u);
    EXPECT_EQ(d.bits, 15);
  }
}

TEST(Huffman, SingleOneBitCode) {
  std::vector<uint8_t> lengths(20, 0);
  lengths[7] = 1;
  HuffmanTable t = Build(lengths);
  Decoded zero = DecodeValue(t, 0x7FFF);
  EXPECT_EQ(zero.symbol, 7u);
  EXPECT_EQ(zero.bits, 1);
  Decoded one = DecodeValue(t, 0x8000);  // no code starts with 1
  EXPECT_EQ(one.bits, 15);
}

TEST(Huffman, LongestCodesOfLength14ReachTheTopValue) {
  // Complete: lengths 1, 2, ..., 13, 14, 14.
  std::vector<uint8_t> lengths;
  for (int l = 1; l <= 14; ++l) lengths.push_back(static_cast<uint8_t>(l));
  lengths.push_back(14);
  HuffmanTable t = Build(lengths);
  Decoded top = DecodeValue(t, 0xFFFF);
  EXPECT_EQ(top.symbol, 14u);
  EXPECT_EQ(top.bits, 14);
  Decoded before = DecodeValue(t, 0xFFFB);
  EXPECT_EQ(before.symbol, 13u);
  EXPECT_EQ(before.bits, 14);
}

TEST(Huffman, CanonicalCodesReadBack) {
  std::mt19937 rng(11);
  for (int round = 0; round < 20; ++round) {
    std::vector<uint8_t> all = lzw::RandomLengths(rng);
    std::vector<uint8_t> lengths(all.begin(), all.begin() + 299);
    HuffmanTable t = Build(lengths);
    std::vector<lzw::Code> codes = lzw::CanonicalCodes(lengths);
    for (uint32_t s = 0; s < lengths.size(); ++s) {
      uint32_t v = codes[s].bits << (16 - codes[s].length);
      Decoded d = DecodeValue(t, v | (0xFFFFu >> codes[s].length));  // any bits after the code
      ASSERT_EQ(d.symbol, s);
      ASSERT_EQ(d.bits, codes[s].length);
    }
  }
}

// Every peek, both paths of DecodeSymbol, against the search; length sets
// that are valid, incomplete, over-full, with every alphabet size in use.
TEST(Huffman, QuickLookUpEqualsTheLimitSearchForEveryValue) {
  std::mt19937 rng(12);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    static const int sizes[] = {299, 60, 17, 28, 20, 1, 2};
    int count = sizes[round % 7];
    std::vector<uint8_t> lengths(static_cast<size_t>(count));
    int top = 1 + round % 15;
    for (uint8_t& l : lengths) {
      l = static_cast<uint8_t>(rng() % 3 == 0 ? 0 : 1 + rng() % top);
    }
    if (round % 5 == 0) {
      std::vector<uint8_t> all = lzw::RandomLengths(rng);  // valid codes
      lengths.assign(all.begin(), all.begin() + std::min<size_t>(299, lengths.size()));
    }
    HuffmanTable t = Build(lengths);
    for (uint32_t v = 0; v <= 0xFFFF; ++v) {
      Decoded fast = DecodeValue(t, v);
      Decoded plain = SearchLimits(t, v);
      ASSERT_EQ(fast.symbol, plain.symbol) << "v " << v;
      ASSERT_EQ(fast.bits, plain.bits) << "v " << v;
    }
  }
}

TEST(Huffman, LimitsAndIndexesFollowTheLengths) {
  // Two codes of length 2, one of length 3, lengths given unsorted.
  HuffmanTable t = Build({3, 0, 2, 2});
  EXPECT_EQ(t.limit[1], 0u);
  EXPECT_EQ(t.limit[2], 0x8000u);  // 00, 01
  EXPECT_EQ(t.limit[3], 0xA000u);  // 100
  EXPECT_EQ(t.limit[15], 0xA000u);
  EXPECT_EQ(t.firstIndex[2], 0u);
  EXPECT_EQ(t.firstIndex[3], 2u);
  EXPECT_EQ(t.symbols[0], 2);
  EXPECT_EQ(t.symbols[1], 3);
  EXPECT_EQ(t.symbols[2], 0);
  EXPECT_EQ(t.symbolCount, 4u);
  // Over-full: the limits saturate.
  HuffmanTable full = Build({1, 1, 1});
  EXPECT_EQ(full.limit[1], 0xFFFFu);
}

}  // namespace
