// SHA-1: the FIPS 180 examples in both forms of the block step, what the
// form of versions below 36 does to the caller's bytes, and every path of
// the block step against the portable one.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "crypt/sha1.h"
#include "crypt/sha1_paths.h"

namespace {

std::string Digest(const std::string& text, bool variant, size_t piece = 0) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  Sha1Context context;
  Sha1Init(&context);
  if (piece == 0) piece = bytes.size() ? bytes.size() : 1;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    Sha1Update(&context, bytes.data() + at, std::min(piece, bytes.size() - at), variant);
  }
  uint32_t digest[kSha1Words];
  Sha1Final(&context, digest, variant);
  std::string hex;
  for (uint32_t word : digest) {
    char part[9];
    std::snprintf(part, sizeof(part), "%08x", word);
    hex += part;
  }
  return hex;
}

TEST(Sha1, MatchesTheStandardExamplesInBothForms) {
  for (bool variant : {true, false}) {
    EXPECT_EQ(Digest("abc", variant), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Digest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", variant),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(Digest("", variant), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Digest(std::string(1000000, 'a'), variant, 1000),
              "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    EXPECT_EQ(Digest(std::string(1000000, 'a'), variant, 7),
              "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  }
}

// The first block of an update goes through the context's buffer and is
// left alone; every further whole block is replaced by W[64..79].
TEST(Sha1, TheFormBelow36RewritesWholeBlocksHashedFromTheCallersBytes) {
  std::vector<uint8_t> bytes(200);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  const std::vector<uint8_t> original = bytes;

  Sha1Context plain;
  Sha1Init(&plain);
  Sha1Update(&plain, bytes.data(), bytes.size(), true);
  EXPECT_EQ(bytes, original);

  Sha1Context rewriting;
  Sha1Init(&rewriting);
  Sha1Update(&rewriting, bytes.data(), bytes.size(), false);
  EXPECT_EQ(memcmp(bytes.data(), original.data(), 64), 0);
  EXPECT_NE(memcmp(bytes.data() + 64, original.data() + 64, 64), 0);
  EXPECT_NE(memcmp(bytes.data() + 128, original.data() + 128, 64), 0);
  EXPECT_EQ(memcmp(bytes.data() + 192, original.data() + 192, 8), 0);  // buffered

  // W[64] of block 1 (bytes 64..127), computed here from its definition.
  uint32_t w[80];
  for (int t = 0; t < 16; ++t) {
    const uint8_t* p = original.data() + 64 + 4 * t;
    w[t] = (uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
  }
  for (int t = 16; t < 80; ++t) {
    uint32_t x = w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16];
    w[t] = (x << 1) | (x >> 31);
  }
  for (int k = 0; k < 16; ++k) {
    uint32_t stored;
    memcpy(&stored, bytes.data() + 64 + 4 * k, 4);
    EXPECT_EQ(stored, w[64 + k]) << k;
  }
  // The digest is the standard one either way.
  EXPECT_EQ(0, memcmp(plain.state, rewriting.state, sizeof(plain.state)));
}

}  // namespace

namespace {

// Each path of the block step against the portable one on random data in
// random pieces, both forms: the digests, and the bytes the rewriting form
// leaves in the caller's buffer.
class Sha1Paths : public ::testing::TestWithParam<Sha1Path> {
 protected:
  void SetUp() override {
    saved_ = CurrentSha1Path();
    if (!UseSha1Path(GetParam())) GTEST_SKIP() << "this CPU (or system) has no SHA instructions";
  }
  void TearDown() override { UseSha1Path(saved_); }
  Sha1Path saved_ = Sha1Path::kPortable;
};

struct Outcome {
  uint32_t digest[kSha1Words];
  std::vector<uint8_t> bytes;
};

Outcome Hash(std::vector<uint8_t> bytes, const std::vector<size_t>& pieces, bool variant) {
  Sha1Context context;
  Sha1Init(&context);
  size_t at = 0;
  for (size_t piece : pieces) {
    Sha1Update(&context, bytes.data() + at, piece, variant);
    at += piece;
  }
  Outcome out;
  Sha1Final(&context, out.digest, variant);
  out.bytes = bytes;
  return out;
}

TEST_P(Sha1Paths, AgreesWithThePortablePathOnRandomData) {
  std::mt19937 random(GetParam() == Sha1Path::kHardware ? 11 : 12);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<uint8_t> bytes(random() % 700);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    std::vector<size_t> pieces;
    for (size_t left = bytes.size(); left > 0;) {
      size_t piece = std::min<size_t>(left, random() % 200);
      pieces.push_back(piece);
      left -= piece;
    }
    for (bool variant : {true, false}) {
      Outcome here = Hash(bytes, pieces, variant);
      ASSERT_TRUE(UseSha1Path(Sha1Path::kPortable));
      Outcome portable = Hash(bytes, pieces, variant);
      ASSERT_TRUE(UseSha1Path(GetParam()));
      EXPECT_EQ(0, memcmp(here.digest, portable.digest, sizeof(here.digest)));
      EXPECT_EQ(here.bytes, portable.bytes);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, Sha1Paths,
                         ::testing::Values(Sha1Path::kPortable, Sha1Path::kHardware),
                         [](const ::testing::TestParamInfo<Sha1Path>& info) {
                           return std::string(info.param == Sha1Path::kPortable ? "Portable"
                                                                                 : "Hardware");
                         });

}  // namespace
