// Conversions between the ANSI (1252), OEM (437), UTF-8 and UTF-16 forms.
// These expectations hold for the built-in tables and for a Windows system
// whose code pages are 1252 and 437.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "util/charset.h"

namespace {

// Converts an explicit byte count rather than -1, so no terminator is converted or counted. The
// result length comes from the return value, so a failed conversion, which returns 0 as in
// OutputTooSmallFails, yields an empty string and shows up as a mismatch.
std::u16string ToWide(uint32_t codePage, const std::string& bytes) {
  wchar16 out[64] = {};
  const int n = plat::MultiByteToWide(codePage, bytes.data(), static_cast<int>(bytes.size()),
                                      out, 64);
  return std::u16string(out, static_cast<size_t>(n));
}

// Works like ToWide in the other direction. Each input here is far shorter than the 64-byte
// buffer.
std::string ToBytes(uint32_t codePage, const std::u16string& wide) {
  char out[64] = {};
  const int n = plat::WideToMultiByte(codePage, wide.data(), static_cast<int>(wide.size()), out,
                                      64);
  return std::string(out, static_cast<size_t>(n));
}

TEST(CodePages, AnsiBytesToUnits) {
  struct Case {
    unsigned char byte;
    char16_t unit;
  };
  const Case cases[] = {
      {'A', u'A'},     {0x80, 0x20AC}, {0x8A, 0x0160}, {0x9F, 0x0178},
      {0xA0, 0x00A0},  {0xE9, 0x00E9}, {0xFF, 0x00FF},
      // The five bytes the code page leaves undefined keep their value.
      {0x81, 0x0081},  {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
  };
  // Each pair is checked both ways. This proves that the byte and the unit map onto each other in
  // both directions.
  for (const Case& c : cases) {
    const std::string byte(1, static_cast<char>(c.byte));
    // The byte is printed as an int, because streaming it as a char would show an unprintable or
    // accented glyph.
    EXPECT_EQ(ToWide(plat::kCodePageAnsi, byte), std::u16string(1, c.unit)) << int(c.byte);
    EXPECT_EQ(ToBytes(plat::kCodePageAnsi, std::u16string(1, c.unit)), byte) << int(c.byte);
  }
}

TEST(CodePages, EveryAnsiByteSurvivesARoundTrip) {
  // The undefined bytes keep their value, so all of bytes 1 to 255 come back unchanged after going
  // to UTF-16 and back.
  for (int c = 1; c < 256; ++c) {
    const std::string byte(1, static_cast<char>(c));
    EXPECT_EQ(ToBytes(plat::kCodePageAnsi, ToWide(plat::kCodePageAnsi, byte)), byte) << c;
  }
}

TEST(CodePages, OemBytesToUnits) {
  struct Case {
    unsigned char byte;
    char16_t unit;
  };
  const Case cases[] = {
      {'z', u'z'},    {0x80, 0x00C7}, {0x81, 0x00FC}, {0x9E, 0x20A7}, {0xB0, 0x2591},
      {0xC4, 0x2500}, {0xE0, 0x03B1}, {0xE1, 0x00DF}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  // As with the ANSI cases, each OEM byte must map to its unit and back again.
  for (const Case& c : cases) {
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(ToWide(plat::kCodePageOem, byte), std::u16string(1, c.unit)) << int(c.byte);
    EXPECT_EQ(ToBytes(plat::kCodePageOem, std::u16string(1, c.unit)), byte) << int(c.byte);
  }
}

// Only the unit that lacks a byte becomes '?', one '?' per unit. Its neighbours convert as usual.
TEST(CodePages, UnitWithoutByteBecomesQuestionMark) {
  EXPECT_EQ(ToBytes(plat::kCodePageAnsi, u"a\u4E2Db"), "a?b");
  EXPECT_EQ(ToBytes(plat::kCodePageOem, u"\u4E2D"), "?");
}

TEST(CodePages, Utf8BothWays) {
  EXPECT_EQ(ToWide(plat::kCodePageUtf8, "\xE2\x82\xAC"), u"\u20AC");
  // A character outside the 16-bit range takes four UTF-8 bytes and becomes a surrogate pair of
  // two units, and the pair converts back to the same four bytes.
  EXPECT_EQ(ToWide(plat::kCodePageUtf8, "\xF0\x9F\x98\x80"), u"\xD83D\xDE00");
  EXPECT_EQ(ToBytes(plat::kCodePageUtf8, u"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(ToBytes(plat::kCodePageUtf8, u"\u00E9"), "\xC3\xA9");
  // The literal is split so that the b is not read as part of the \xFF escape. The invalid byte
  // becomes U+FFFD and conversion goes on with the b.
  EXPECT_EQ(ToWide(plat::kCodePageUtf8, "a\xFF" "b"), u"a\uFFFDb");
}

TEST(CodePages, TerminatorCountsWhenPartOfTheSource) {
  wchar16 wide[8];
  // A length of -1 means the source ends at its terminator, which is converted too. So "abc"
  // counts as 4, and wide[3] must hold the zero.
  EXPECT_EQ(plat::MultiByteToWide(plat::kCodePageAnsi, "abc", -1, wide, 8), 4);
  EXPECT_EQ(wide[3], 0);
  char narrow[8];
  EXPECT_EQ(plat::WideToMultiByte(plat::kCodePageAnsi, u"abc", -1, narrow, 8), 4);
  EXPECT_STREQ(narrow, "abc");
}

TEST(CodePages, OutputTooSmallFails) {
  wchar16 wide[3];
  // Three slots cannot hold the four units with the terminator, so the call returns 0 instead of a
  // partial count.
  EXPECT_EQ(plat::MultiByteToWide(plat::kCodePageAnsi, "abc", -1, wide, 3), 0);
  char narrow[3];
  EXPECT_EQ(plat::WideToMultiByte(plat::kCodePageAnsi, u"abc", -1, narrow, 3), 0);
  char utf8[2];
  // The euro sign needs three UTF-8 bytes, so a two-byte buffer fails as a whole.
  EXPECT_EQ(plat::WideToMultiByte(plat::kCodePageUtf8, u"\u20AC", 1, utf8, 2), 0);
}

TEST(CodePages, OemAndAnsiBytes) {
  // u-diaeresis, e-acute, sharp s, pound sign in 437 and in 1252.
  const char oem[] = "\x81\x82\xE1\x9C";
  const char ansi[] = "\xFC\xE9\xDF\xA3";
  // The buffer is zeroed so that it ends in a terminator after the four converted bytes, which
  // EXPECT_STREQ needs.
  char out[5] = {};
  plat::OemToAnsiBytes(oem, out, 4);
  EXPECT_STREQ(out, ansi);
  plat::AnsiToOemBytes(ansi, out, 4);
  EXPECT_STREQ(out, oem);
}

TEST(CodePages, OemAndAnsiLookAlikes) {
  // Characters the other code page lacks become their nearest look-alike.
  const char oem[] = "\xC4\xB3\xDA\xE0";  // box drawing and Greek alpha
  char out[5] = {};
  // Each of the four OEM bytes maps to a single ANSI byte, so the length stays four.
  plat::OemToAnsiBytes(oem, out, 4);
  EXPECT_STREQ(out, "-\xA6+a");
  const char ansi[] = "\xC0\x99\xD7";  // A grave, trade mark, multiplication sign
  // Only three bytes are converted into a buffer that still holds four from the previous call.
  plat::AnsiToOemBytes(ansi, out, 3);
  // This cuts off the stale fourth byte left by the first conversion.
  out[3] = 0;
  EXPECT_STREQ(out, "ATx");
}

TEST(CodePages, UpperAnsiChar) {
  struct Case {
    unsigned char in, out;
  };
  // Small letters, including those in the upper half, map to their capitals. Digits, symbols,
  // capitals and bytes without a capital form, such as 0xF7 and 0xDF, come back unchanged.
  const Case cases[] = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'1', '1'},   {'_', '_'},
      {0xE9, 0xC9}, {0xE0, 0xC0}, {0xFE, 0xDE}, {0x9A, 0x8A}, {0x9C, 0x8C},
      {0x9E, 0x8E}, {0xFF, 0x9F}, {0xF7, 0xF7}, {0xDF, 0xDF}, {0xC9, 0xC9},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::UpperAnsiChar(c.in), c.out) << int(c.in);
}

TEST(Charset, WideToAnsiAndBack) {
  char narrow[16];
  // WideToAnsi is given the buffer size in bytes, while AnsiToWide below is given a count of 16
  // units.
  ASSERT_TRUE(WideToAnsi(u"caf\u00E9 \u20AC", narrow, sizeof(narrow)));
  EXPECT_STREQ(narrow, "caf\xE9 \x80");
  wchar16 wide[16];
  ASSERT_TRUE(AnsiToWide(narrow, wide, 16));
  EXPECT_EQ(std::u16string(wide), u"caf\u00E9 \u20AC");
}

TEST(Charset, FailedConversionLeavesAnEmptyText) {
  char narrow[4];
  // The buffer is pre-filled so that an empty result can only come from the failed call writing a
  // terminator.
  std::memset(narrow, 'x', sizeof(narrow));
  // Six characters plus a terminator do not fit in four bytes, so the call returns false and
  // leaves an empty text.
  EXPECT_FALSE(WideToAnsi(u"abcdef", narrow, sizeof(narrow)));
  EXPECT_STREQ(narrow, "");
  wchar16 wide[4];
  std::fill(wide, wide + 4, u'x');
  EXPECT_FALSE(AnsiToWide("abcdef", wide, 4));
  EXPECT_EQ(wide[0], 0);
}

TEST(Charset, OemAndAnsiTexts) {
  char out[16];
  OemToAnsi("M\x81nchen", out);
  EXPECT_STREQ(out, "M\xFCnchen");
  // Source and destination are the same buffer. The conversion must give back the original OEM
  // text.
  AnsiToOem(out, out);  // in place
  EXPECT_STREQ(out, "M\x81nchen");
  // OemToAnsiStatic returns the converted text itself instead of writing into a caller's buffer.
  EXPECT_STREQ(OemToAnsiStatic("\x82t\x82"), "\xE9t\xE9");
  char buffer[] = "\x84\x94\x81";  // a, o, u with diaeresis; no terminator converted
  // Only the first two bytes are converted, so the third byte keeps its OEM value.
  OemToAnsiBuffer(buffer, 2);
  EXPECT_STREQ(buffer, "\xE4\xF6\x81");
}

TEST(Charset, OemToAnsiStaticCutsLongTexts) {
  const std::string longName(3000, 'a');
  const char* converted = OemToAnsiStatic(longName.c_str());
  // A 3000-character input is cut to kMaxPath - 1 characters, which leaves room for the
  // terminator.
  EXPECT_EQ(std::strlen(converted), static_cast<size_t>(kMaxPath - 1));
}

TEST(Charset, UpperOemChar) {
  struct Case {
    unsigned char in, out;
  };
  // u, e-acute, a, c-cedilla, a-ring, ae with accents and their capitals in 437.
  const Case cases[] = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x87, 0x80}, {0x86, 0x8F},
      {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}, {'q', 'Q'},   {0x9A, 0x9A},
  };
  // Small accented letters in 437 map to their capitals. A byte that is already a capital, such as
  // 0x9A, stays as it is.
  for (const Case& c : cases) EXPECT_EQ(UpperOemChar(c.in), c.out) << int(c.in);
}

}  // namespace
