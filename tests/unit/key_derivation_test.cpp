// The key derivation against values computed independently
// (tests/tools/key_derivation_reference.py, which the ctest
// "key_derivation_reference" also runs against the derivation), and the
// key cache's four slots.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "crypt/key_derivation.h"
#include "crypt/secrets.h"

namespace {

const uint8_t kSalt[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
const char kForty[] = "0123456789012345678901234567890123456789";

std::string Hex(const uint8_t* bytes, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof(pair), "%02x", bytes[i]);
    out += pair;
  }
  return out;
}

std::string Derived(const char* password, const uint8_t* salt, bool variant36) {
  uint8_t key[16], iv[16];
  if (!ComputeKey(password, salt, variant36, key, iv)) return "none";
  return Hex(key, 16) + " " + Hex(iv, 16);
}

TEST(KeyDerivation, MatchesTheIndependentComputation) {
  EXPECT_EQ(Derived("password", nullptr, true),
            "9bde0a0b8000e732fe25f1ba7e77012c 353b447f82c586792fc594e64c4e67f9");
  EXPECT_EQ(Derived("tav-oracle", kSalt, false),
            "9da3bd42cf6025f64a79611348398b0e a1c406e6c258e6b940c78e3fae77d55e");
}

// 40 characters and a salt: 88 bytes hashed each round, so whole blocks of
// them reach the rewriting block step and the two forms differ.
TEST(KeyDerivation, FortyCharactersWithASaltDifferBetweenTheForms) {
  EXPECT_EQ(Derived(kForty, kSalt, false),
            "9b9b6eb41b251f8bcc08c55fbe3eae0d 6c3225311248b251c87b73e2bce9cfb6");
  EXPECT_EQ(Derived(kForty, kSalt, true),
            "6f15c3c82d1d404191d8f1a2eb43ffd8 6c1be14f68f0236a2aa5ec31d57598dc");
  EXPECT_EQ(Derived(kForty, nullptr, false),
            "5bd0a3a0b913d8e8cc6495c4f3ec1126 dc2d6a0ffbcd3cf8fb218b2b07a443e3");
}

TEST(KeyDerivation, ShortPasswordsGiveOneKeyInBothForms) {
  EXPECT_EQ(Derived("password", nullptr, false), Derived("password", nullptr, true));
}

TEST(KeyDerivation, LeavesTheCallersPasswordAsItWas) {
  char password[sizeof(kForty)];
  memcpy(password, kForty, sizeof(kForty));
  Derived(password, kSalt, false);
  EXPECT_STREQ(password, kForty);
}

TEST(KeyDerivation, AnEmptyPasswordGivesNoKey) {
  EXPECT_EQ(Derived("", kSalt, false), "none");
  uint8_t key[16], iv[16];
  EXPECT_FALSE(DeriveKey("", nullptr, true, key, iv));
  EXPECT_FALSE(DeriveKey(nullptr, nullptr, true, key, iv));
}

// Longer than the 127 units hashed: exactly those 127, whatever follows.
TEST(KeyDerivation, APasswordBeyondTheLimitHashesTheFirst127Characters) {
  std::string cut(127, 'x');
  EXPECT_EQ(Derived((cut + "tail that is never hashed").c_str(), kSalt, false),
            Derived(cut.c_str(), kSalt, false));
}

TEST(KeyCache, KeepsFourResultsAndReplacesTheOldestFirst) {
  WipeKeyCache();
  uint8_t key[16], iv[16], again[16], ivAgain[16];
  ASSERT_TRUE(DeriveKey("one", kSalt, false, key, iv));
  EXPECT_EQ(KeyCacheSlotOf("one", kSalt, false), 0);
  // The same password without a salt, or with the other flag, is another
  // slot (with a short password the keys agree all the same).
  ASSERT_TRUE(DeriveKey("one", nullptr, false, again, ivAgain));
  EXPECT_EQ(KeyCacheSlotOf("one", nullptr, false), 1);
  ASSERT_TRUE(DeriveKey("one", kSalt, true, again, ivAgain));
  EXPECT_EQ(KeyCacheSlotOf("one", kSalt, true), 2);
  EXPECT_EQ(0, memcmp(key, again, 16));
  ASSERT_TRUE(DeriveKey("two", kSalt, false, again, ivAgain));
  EXPECT_EQ(KeyCacheSlotOf("two", kSalt, false), 3);
  // A hit gives the stored result and leaves the ring where it was.
  ASSERT_TRUE(DeriveKey("one", kSalt, false, again, ivAgain));
  EXPECT_EQ(0, memcmp(key, again, 16));
  EXPECT_EQ(0, memcmp(iv, ivAgain, 16));
  ASSERT_TRUE(DeriveKey("five", kSalt, false, again, ivAgain));
  EXPECT_EQ(KeyCacheSlotOf("five", kSalt, false), 0);
  EXPECT_EQ(KeyCacheSlotOf("one", kSalt, false), -1);
  ASSERT_TRUE(DeriveKey("six", kSalt, false, again, ivAgain));
  EXPECT_EQ(KeyCacheSlotOf("six", kSalt, false), 1);
  EXPECT_EQ(KeyCacheSlotOf("one", nullptr, false), -1);
  // Case counts.
  EXPECT_EQ(KeyCacheSlotOf("SIX", kSalt, false), -1);

  WipeAllSecrets();
  EXPECT_EQ(KeyCacheSlotOf("five", kSalt, false), -1);
  EXPECT_EQ(KeyCacheSlotOf("six", kSalt, false), -1);
}

}  // namespace
