// Case-insensitive comparison by the user's locale.
#include <gtest/gtest.h>

#include "util/compare.h"

namespace {

int Sign(int v) {
  return (v > 0) - (v < 0);
}

TEST(CompareNoCase, Cases) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"readme.txt", "README.TXT", 0},
      {"", "", 0},
      {"\xE9t\xE9", "\xC9T\xC9", 0},  // accented letters differing only in case
      {"\x9A", "\x8A", 0},             // s caron, small and capital
      {"\xFF", "\x9F", 0},             // y diaeresis, small and capital
      {"a", "b", -1},
      {"B", "a", 1},                   // case does not decide the order
      {"abc", "ABD", -1},
      {"ab", "abc", -1},
      {"abc", "ab", 1},
      {"", "a", -1},
      {"e", "\xE9", -1},               // accents count
      {"\xE9", "f", -1},               // but only after the base letter
      {"1", "a", -1},                  // digits before letters
      {"_", "a", -1},                  // symbols before letters
      {"file2", "file10", 1},          // no numeric ordering
      {"stra\xDF" "e", "STRASSE", 0},  // sharp s sorts as "ss"
      {"\xC6on", "aeon", 0},           // ligatures as their two letters
      {"\xFE", "TH", 0},
      {"\xDF", "st", -1},
      {"a\xAD" "b", "AB", 0},          // the soft hyphen is ignored
      {"a-b", "ab", -1},               // but not the hyphen
      {"\xBD", "1", -1},               // one half between 0 and 1
      {"0", "\xBD", -1},
      {"\xB9", "1", 1},                // superscript one after one
      {"\xAA", "\xC1", -1},            // ordinal a before a acute
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(CompareNoCase(c.a, c.b)), c.sign) << c.a << " / " << c.b;
    EXPECT_EQ(Sign(CompareNoCase(c.b, c.a)), -c.sign) << c.b << " / " << c.a;
  }
}

TEST(CompareNoCaseN, ComparesThePrefixes) {
  EXPECT_EQ(CompareNoCaseN("__TAV_x", "__tav_", 6), 0);
  EXPECT_EQ(CompareNoCaseN("__Tav_Setup.exe", "__tav_", 6), 0);
  EXPECT_EQ(CompareNoCaseN("abcdef", "ABCxyz", 3), 0);
  EXPECT_LT(CompareNoCaseN("abcdef", "ABCxyz", 4), 0);
  EXPECT_EQ(CompareNoCaseN("anything", "else", 0), 0);
}

TEST(CompareNoCaseN, ShortTextsEndAtTheirTerminator) {
  // Bytes past the terminator never take part.
  const char a[8] = {'_', '_', 't', 0, 'v', '_', 0, 0};
  EXPECT_NE(CompareNoCaseN(a, "__tav_", 6), 0);
  EXPECT_LT(CompareNoCaseN(a, "__tav_", 6), 0);
  EXPECT_EQ(CompareNoCaseN("abc", "ABC", 100), 0);
  EXPECT_LT(CompareNoCaseN("", "__tav_", 6), 0);
}

TEST(NullToEmpty, Cases) {
  EXPECT_STREQ(NullToEmpty(nullptr), "");
  const char* text = "x";
  EXPECT_EQ(NullToEmpty(text), text);
}

}  // namespace
