// The wide-string routines and the little-endian byte order of UTF-16 text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "util/charset.h"

namespace {

TEST(WideStrings, LengthCopyAppend) {
  EXPECT_EQ(WideLength(u""), 0u);
  EXPECT_EQ(WideLength(u"abc"), 3u);
  wchar16 buffer[16];
  WideCopy(buffer, u"dir\\");
  WideAppend(buffer, u"file");
  EXPECT_EQ(std::u16string(buffer), u"dir\\file");
}

// WideCopyN stops either after copying the terminator or after n units, whichever comes first, and
// it never pads the rest of the destination. When the source is longer than n, as with "abcdef"
// and 3, the destination is left without a terminator.
TEST(WideStrings, CopyNStopsAfterTheTerminatorOrAtN) {
  wchar16 buffer[8];
  std::fill(buffer, buffer + 8, u'x');
  WideCopyN(buffer, u"ab", 8);
  EXPECT_EQ(std::u16string(buffer, 4), std::u16string(u"ab\0x", 4));
  std::fill(buffer, buffer + 8, u'x');
  WideCopyN(buffer, u"abcdef", 3);
  EXPECT_EQ(std::u16string(buffer, 4), u"abcx");  // no terminator added
}

TEST(WideStrings, Find) {
  const wchar16* text = u"a;b;c";
  EXPECT_EQ(WideFind(text, u';'), text + 1);
  EXPECT_EQ(WideFindLast(text, u';'), text + 3);
  EXPECT_EQ(WideFind(text, u'x'), nullptr);
  EXPECT_EQ(WideFindLast(text, u'x'), nullptr);
  const wchar16* masked = u"name?.*";
  EXPECT_EQ(WideFindAny(masked, u"*?"), masked + 4);
  const wchar16* plain = u"plain";
  EXPECT_EQ(WideFindAny(plain, u"*?"), nullptr);
}

// Only the leading decimal digits are read, and the first non-digit stops the parse. No digits,
// which includes a leading minus, gives 0, and the last case shows the whole 32-bit unsigned range
// parsed without wrapping.
TEST(WideStrings, ParseDigits) {
  EXPECT_EQ(WideParseDigits(u"12;"), 12u);
  EXPECT_EQ(WideParseDigits(u"007x9"), 7u);
  EXPECT_EQ(WideParseDigits(u""), 0u);
  EXPECT_EQ(WideParseDigits(u"-5"), 0u);
  EXPECT_EQ(WideParseDigits(u"4294967295"), 4294967295u);
}

TEST(WideStrings, Compare) {
  EXPECT_EQ(WideCompare(u"abc", u"abc"), 0);
  EXPECT_LT(WideCompare(u"ab", u"abc"), 0);
  EXPECT_GT(WideCompare(u"b", u"abc"), 0);
  EXPECT_GT(WideCompare(u"\u20AC", u"z"), 0);  // by unit value, no sign trouble
  EXPECT_NE(WideCompare(u"A", u"a"), 0);
}

// The count is in units, and each unit becomes two bytes, low byte first. Two units and the
// terminator take six bytes here, so the last two 0xEE bytes stay as they were.
TEST(ByteOrder, WideToBytesLowByteFirst) {
  uint8_t bytes[8];
  std::fill(bytes, bytes + 8, 0xEE);
  WideToBytesLE(u"\u20ACa", bytes, 4);
  const uint8_t expected[8] = {0xAC, 0x20, 0x61, 0x00, 0x00, 0x00, 0xEE, 0xEE};
  EXPECT_TRUE(std::equal(bytes, bytes + 8, expected));
}

// With room for only 2 units, "abc" gives four bytes and no zero unit: the terminator is dropped
// when it does not fit.
TEST(ByteOrder, WideToBytesStopsAtCapacity) {
  uint8_t bytes[6];
  std::fill(bytes, bytes + 6, 0xEE);
  WideToBytesLE(u"abc", bytes, 2);
  const uint8_t expected[6] = {0x61, 0x00, 0x62, 0x00, 0xEE, 0xEE};
  EXPECT_TRUE(std::equal(bytes, bytes + 6, expected));
}

// Each pair of bytes is read low byte first, and a lone surrogate such as 0xD83D is copied as it
// stands. Reading stops after a zero unit or after count units, so a count of 1 writes no
// terminator.
TEST(ByteOrder, BytesToWide) {
  const uint8_t bytes[] = {0xAC, 0x20, 0x3D, 0xD8, 0x00, 0x00, 0x41, 0x00};
  wchar16 wide[4];
  std::fill(wide, wide + 4, u'x');
  BytesLEToWide(bytes, wide, 4);
  EXPECT_EQ(wide[0], 0x20AC);
  EXPECT_EQ(wide[1], 0xD83D);
  EXPECT_EQ(wide[2], 0);
  EXPECT_EQ(wide[3], u'x');  // nothing after the zero unit
  std::fill(wide, wide + 4, u'x');
  BytesLEToWide(bytes, wide, 1);
  EXPECT_EQ(wide[0], 0x20AC);
  EXPECT_EQ(wide[1], u'x');
}

}  // namespace
