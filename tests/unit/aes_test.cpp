// AES-128: the FIPS-197 examples and a CBC example on every path the
// machine has (the CPU's path skips where it is missing), the paths against
// each other on random data, and the decryptor's block handling.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "crypt/aes.h"
#include "crypt/aes_cbc.h"
#include "crypt/decryptor.h"

namespace {

// Reads two hex digits per byte and stops when fewer than two remain, so "0a1" gives just {0x0a}.
std::vector<uint8_t> Hex(const char* text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; text[i] && text[i + 1]; i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoul(std::string(text + i, 2), nullptr, 16)));
  }
  return out;
}

// Each test runs once per path: SetUp selects the path, skips when UseAesPath refuses it, and
// TearDown restores whatever path was current before.
class AesPaths : public ::testing::TestWithParam<AesPath> {
 protected:
  void SetUp() override {
    saved_ = CurrentAesPath();
    if (!UseAesPath(GetParam())) GTEST_SKIP() << "this CPU (or system) has no AES instructions";
  }
  void TearDown() override { UseAesPath(saved_); }
  AesPath saved_ = AesPath::kPortable;
};

// FIPS-197 appendix C.1 and appendix B.
struct Example {
  const char* key;
  const char* plain;
  const char* cipher;
};
const Example kExamples[] = {
    {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
     "3925841d02dc09fbdc118597196a0b32"},
};

// AES-128 expands to 11 round keys of 16 bytes; the last one sits at bytes 160 to 175.
TEST(Aes, KeyScheduleEndsWithTheLastRoundKeyOfTheExample) {
  uint8_t roundKeys[kAesScheduleSize];
  AesExpandKey(Hex("2b7e151628aed2a6abf7158809cf4f3c").data(), roundKeys);
  EXPECT_EQ(std::vector<uint8_t>(roundKeys + 160, roundKeys + 176),
            Hex("d014f9a8c9ee2589e13f0cc8b6630ca6"));
}

// Encryption and decryption both take the same expanded schedule; no separate inverse schedule is
// passed.
TEST(Aes, SingleBlocksMatchTheExamples) {
  for (const Example& e : kExamples) {
    uint8_t roundKeys[kAesScheduleSize], out[16];
    AesExpandKey(Hex(e.key).data(), roundKeys);
    AesEncryptBlock(roundKeys, Hex(e.plain).data(), out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 16), Hex(e.cipher));
    AesDecryptBlock(roundKeys, Hex(e.cipher).data(), out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 16), Hex(e.plain));
  }
}

// A single block with a zero vector decrypts to the plain block. Afterwards the chain holds that
// ciphertext block, the value a following call would continue from.
TEST_P(AesPaths, CbcMatchesTheExamples) {
  for (const Example& e : kExamples) {
    uint8_t roundKeys[kAesScheduleSize];
    AesExpandKey(Hex(e.key).data(), roundKeys);
    std::vector<uint8_t> data = Hex(e.cipher);
    uint8_t chain[16] = {};
    AesCbcDecrypt(roundKeys, chain, data.data(), 1);
    EXPECT_EQ(data, Hex(e.plain));
    EXPECT_EQ(std::vector<uint8_t>(chain, chain + 16), Hex(e.cipher));
  }
  // Four blocks of a chained example: key 2b7e..., vector 0001...0f.
  uint8_t roundKeys[kAesScheduleSize];
  AesExpandKey(Hex("2b7e151628aed2a6abf7158809cf4f3c").data(), roundKeys);
  const char* plain =
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
  const char* cipher =
      "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
      "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7";
  // Decryption works in place. The vector is reloaded before encrypting because the previous call
  // left the last ciphertext block in it.
  std::vector<uint8_t> data = Hex(cipher);
  std::vector<uint8_t> iv = Hex("000102030405060708090a0b0c0d0e0f");
  AesCbcDecrypt(roundKeys, iv.data(), data.data(), 4);
  EXPECT_EQ(data, Hex(plain));
  iv = Hex("000102030405060708090a0b0c0d0e0f");
  AesCbcEncrypt(roundKeys, iv.data(), data.data(), 4);
  EXPECT_EQ(data, Hex(cipher));
}

TEST_P(AesPaths, AgreesWithThePortablePathOnRandomData) {
  // A different seed per path; each trial draws a key, a vector and 1 + r % 21, so 1 to 21,
  // blocks.
  std::mt19937 random(GetParam() == AesPath::kHardware ? 7 : 8);
  for (int trial = 0; trial < 50; ++trial) {
    uint8_t key[16], iv[16];
    for (uint8_t& b : key) b = static_cast<uint8_t>(random());
    for (uint8_t& b : iv) b = static_cast<uint8_t>(random());
    size_t blocks = 1 + random() % 21;
    std::vector<uint8_t> data(blocks * 16);
    for (uint8_t& b : data) b = static_cast<uint8_t>(random());
    uint8_t roundKeys[kAesScheduleSize];
    AesExpandKey(key, roundKeys);

    std::vector<uint8_t> here = data, portable = data;
    uint8_t chainHere[16], chainPortable[16];
    memcpy(chainHere, iv, 16);
    memcpy(chainPortable, iv, 16);
    AesCbcDecrypt(roundKeys, chainHere, here.data(), blocks);
    // The portable result is the reference; the path under test is selected again before
    // encrypting, and TearDown restores the original choice.
    ASSERT_TRUE(UseAesPath(AesPath::kPortable));
    AesCbcDecrypt(roundKeys, chainPortable, portable.data(), blocks);
    EXPECT_EQ(here, portable);
    EXPECT_EQ(0, memcmp(chainHere, chainPortable, 16));

    // And back: encryption on the path under test restores the data.
    ASSERT_TRUE(UseAesPath(GetParam()));
    memcpy(chainHere, iv, 16);
    AesCbcEncrypt(roundKeys, chainHere, here.data(), blocks);
    EXPECT_EQ(here, data);
  }
}

// Names the instances Portable and Hardware in the test output.
INSTANTIATE_TEST_SUITE_P(Paths, AesPaths, ::testing::Values(AesPath::kPortable, AesPath::kHardware),
                         [](const ::testing::TestParamInfo<AesPath>& info) {
                           return std::string(info.param == AesPath::kPortable ? "Portable"
                                                                                : "Hardware");
                         });

// DecryptBlocks returns the number of bytes it decrypted: here one whole block.
TEST(Decryptor, DecryptsTheExampleWithAZeroVector) {
  Decryptor d;
  std::vector<uint8_t> zero(16, 0);
  d.Init(Hex(kExamples[0].key).data(), zero.data());
  std::vector<uint8_t> data = Hex(kExamples[0].cipher);
  EXPECT_EQ(d.DecryptBlocks(data.data(), 16), 16);
  EXPECT_EQ(data, Hex(kExamples[0].plain));
}

// 36 bytes: a 20-byte call handles 16 and leaves the other 4 untouched. Zero length or a null
// buffer give 0 without moving the chain, since the next 16 bytes then match the 32-byte run
// exactly.
TEST(Decryptor, DecryptsWholeBlocksOnlyAndContinuesTheChain) {
  std::vector<uint8_t> key = Hex(kExamples[1].key), iv = Hex("000102030405060708090a0b0c0d0e0f");
  std::vector<uint8_t> data(36);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);

  Decryptor whole;
  whole.Init(key.data(), iv.data());
  std::vector<uint8_t> once = data;
  EXPECT_EQ(whole.DecryptBlocks(once.data(), 32), 32);

  Decryptor halves;
  halves.Init(key.data(), iv.data());
  std::vector<uint8_t> twice = data;
  EXPECT_EQ(halves.DecryptBlocks(twice.data(), 20), 16);
  EXPECT_EQ(std::vector<uint8_t>(twice.begin() + 16, twice.begin() + 20),
            std::vector<uint8_t>(data.begin() + 16, data.begin() + 20));
  EXPECT_EQ(halves.DecryptBlocks(twice.data() + 16, 0), 0);
  EXPECT_EQ(halves.DecryptBlocks(nullptr, 16), 0);
  EXPECT_EQ(halves.DecryptBlocks(twice.data() + 16, 16), 16);
  EXPECT_EQ(once, twice);
}

// Without a key each whole block becomes zeros, the partial tail stays as stored, and the call
// still returns 16. SetKey with an empty password, like ClearKey, leaves no key.
TEST(Decryptor, WithoutAKeyGivesZerosNeverTheStoredBytes) {
  Decryptor d;
  EXPECT_FALSE(d.HasKey());
  std::vector<uint8_t> data(20, 0xAB);
  EXPECT_EQ(d.DecryptBlocks(data.data(), 20), 16);
  EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 16), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(data[16], 0xAB);

  // An empty password after a key leaves no key, not the previous one.
  std::vector<uint8_t> zero(16, 0);
  d.Init(Hex(kExamples[0].key).data(), zero.data());
  EXPECT_TRUE(d.HasKey());
  d.SetKey("", nullptr, false);
  EXPECT_FALSE(d.HasKey());
  d.Init(Hex(kExamples[0].key).data(), zero.data());
  d.ClearKey();
  EXPECT_FALSE(d.HasKey());
}

}  // namespace
