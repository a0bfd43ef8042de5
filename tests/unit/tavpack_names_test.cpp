/*
 * Tests the name encodings that tavpack writes and the archive reader decodes: UTF-8 in both
 * directions, the compact form that encodes a UTF-16 name against its narrow form, and
 * BuildNameField, which chooses between a plain narrow name and a Unicode field. DecodeCompact and
 * DecodeField rebuild a name with the reader's own decoders, so every encoding check is a round
 * trip rather than a comparison with fixed bytes. Size bounds keep the compact form short, and the
 * field tests pin the length limits the reader accepts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "archive/unicode_names.h"
#include "platform/platform.h"
#include "tavpack/format/name_encoding.h"
#include "tavpack/utf8.h"

namespace {

using tavpack::BuildNameField;
using tavpack::EncodeCompactName;
using tavpack::NameError;
using tavpack::NameField;

std::u16string DecodeCompact(const std::vector<uint8_t>& narrow,
                             const std::vector<uint8_t>& encoded) {
  // The field is laid out as narrow bytes, a zero, then the encoded bytes. The decoder takes the
  // narrow name from the start of the field and the encoded part from just past the zero.
  std::vector<uint8_t> field = narrow;
  field.push_back(0);
  field.insert(field.end(), encoded.begin(), encoded.end());
  CompactNameState state{};
  wchar16 out[1024];
  size_t units = DecodeCompactName(&state, field.data(), field.size(),
                                   field.data() + narrow.size() + 1, encoded.size(), out, 1024);
  return std::u16string(out, units);
}

// What the reader makes of a name field with flag 0x0200.
std::u16string DecodeField(const NameField& field) {
  // A field with no zero byte is all UTF-8. Otherwise the bytes before the first zero are the
  // narrow name and the bytes after it are the compact encoding.
  std::vector<uint8_t> bytes = field.bytes;
  auto zero = std::find(bytes.begin(), bytes.end(), 0);
  if (zero == bytes.end()) {
    // DecodeUtf8 reads up to a terminator, so one is appended. Output is limited to 1023 units.
    bytes.push_back(0);
    wchar16 out[1024];
    size_t units = DecodeUtf8(reinterpret_cast<const char*>(bytes.data()), out, 1023);
    return std::u16string(out, units);
  }
  std::vector<uint8_t> narrow(bytes.begin(), zero);
  std::vector<uint8_t> encoded(zero + 1, bytes.end());
  return DecodeCompact(narrow, encoded);
}

std::vector<uint8_t> Ascii(const char* text) {
  return std::vector<uint8_t>(text, text + std::strlen(text));
}

// ---- UTF-8 --------------------------------------------------------------------------------

TEST(TavpackUtf8, EncodesUnitsAndPairs) {
  struct Case {
    std::u16string text;
    std::string utf8;
  } cases[] = {
      {u"", ""},
      {u"abc", "abc"},
      {u"caf\u00e9", "caf\xc3\xa9"},
      {u"\u20ac", "\xe2\x82\xac"},
      {u"\U0001F600", "\xf0\x9f\x98\x80"},
      {u"\u07ff\u0800\uffff", "\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf"},
      {std::u16string(1, u'\xd800') + u"x",
       "\xed\xa0\x80x"},  // unpaired: the decoder gives it back
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tavpack::Utf16ToUtf8(c.text), c.utf8);
    std::string zeroTerminated = c.utf8;
    wchar16 out[16];
    // c_str() supplies the terminator that the decoder stops at.
    size_t units = DecodeUtf8(zeroTerminated.c_str(), out, 16);
    EXPECT_EQ(std::u16string(out, units), c.text) << c.utf8;
  }
}

TEST(TavpackUtf8, StrictDecoding) {
  struct Case {
    const char* bytes;
    bool valid;
    std::u16string text;
  } cases[] = {
      {"abc", true, u"abc"},
      {"\xc3\xa9", true, u"\u00e9"},
      {"\xf0\x9f\x98\x80", true, u"\U0001F600"},
      {"\xc0\xaf", false, u""},          // overlong
      {"\xe0\x80\xaf", false, u""},      // overlong
      {"\xed\xa0\x80", false, u""},      // a surrogate
      {"\xf4\x90\x80\x80", false, u""},  // above U+10FFFF
      {"\xc3", false, u""},              // cut off
      {"\xe2\x82", false, u""},          // cut off
      {"\x80", false, u""},              // stray continuation
      {"\xe9t\xe9", false, u""},         // Windows-1252 text
  };
  // Only valid inputs have their text compared. Invalid ones must simply be refused, whatever the
  // output holds.
  for (const auto& c : cases) {
    std::u16string text;
    bool valid = tavpack::Utf8ToUtf16(reinterpret_cast<const uint8_t*>(c.bytes),
                                      std::strlen(c.bytes), &text);
    EXPECT_EQ(valid, c.valid) << c.bytes;
    if (c.valid) {
      EXPECT_EQ(text, c.text);
    }
  }
}

// ---- Compact form -------------------------------------------------------------------------

TEST(TavpackCompactName, DecodesBackAndIsShort) {
  struct Case {
    std::u16string name;
    std::string narrow;
    size_t maxEncoded;  // what a careful hand encoding needs
  } cases[] = {
      // high, flags, one copy
      {u"plain_unicode.txt", "plain_unicode.txt", 3},
      // high; copy 2, shifted copy 2, byte, high-byte; word, copy 6
      {u"AB\u0416\u0417q\u0414\u4e2dGH.txt", "ABCDEFGGH.txt", 12},
      // high 0x65: high-byte, word, word, copy 9
      {u"\u65e5\u672c\u8a9e_file.txt", "???_file.txt", 8},
      // shifted copy 5, copy 4
      {u"\u041e\u0422\u0427\u0415\u0422.txt", "\x8e\x92\x97\x85\x92.txt", 5},
      {u"x", "", 3},
      {u"\u00e9", "?", 3},
      {u"\u0101\u0102\u0103\u0104\u0105", "abcde", 4},  // one shifted copy
      {u"\u0101\u0102\u0103\u0104\u0105", "?????", 8},
      {u"\u0101b\u0103d\u0105", "?b?d?", 8},
      {std::u16string(300, u'a'), std::string(300, 'a'), 1 + 1 + 3},
      {std::u16string(300, u'\u4e2d'), std::string(300, '?'), 1 + 300 + 75},
      // Name longer than its narrow form: copies stop at the narrow name's end.
      {u"abcdef", "abc", 6},
      {u"\U0001F600.txt", "??.txt", 6},
  };
  // Each case must decode back to its name and stay within its bound. The 300 CJK units share one
  // high byte, so the bound is one byte per unit plus one flags byte per four operations: 1 + 300
  // + 75.
  for (const auto& c : cases) {
    std::vector<uint8_t> narrow(c.narrow.begin(), c.narrow.end());
    std::vector<uint8_t> encoded = EncodeCompactName(c.name, narrow);
    SCOPED_TRACE(tavpack::Utf16ToUtf8(c.name));
    EXPECT_EQ(DecodeCompact(narrow, encoded), c.name);
    EXPECT_LE(encoded.size(), c.maxEncoded);
  }
}

TEST(TavpackCompactName, RandomNamesDecodeBack) {
  // Names from a small alphabet that makes every operation worth choosing:
  // ASCII, one block of high 0x04 and other CJK units, against narrow names
  // that agree with them in places.
  const char16_t alphabet[] = {u'a',      u'b',      u'.',      u'\u0410', u'\u0411',
                               u'\u0430', u'\u4e2d', u'\u00e9', u'\u0100', u'\u04ff'};
  // A fixed seed of 7 makes every run produce the same names, and the round number in the failure
  // message points at the bad case.
  uint32_t seed = 7;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    // The low eight bits are dropped because they repeat with short periods in this kind of
    // generator.
    return (seed >> 8) % n;
  };
  for (int round = 0; round < 400; ++round) {
    // The last 50 rounds allow up to 600 units, so long runs of one operation also get tested.
    size_t length = 1 + next(round < 350 ? 40 : 600);
    std::u16string name;
    std::vector<uint8_t> narrow;
    for (size_t i = 0; i < length; ++i) {
      char16_t unit = alphabet[next(CountOf(alphabet))];
      name.push_back(unit);
      // Non-ASCII units become either their own low byte or '?', so the narrow name agrees with
      // the wide one in some places only.
      narrow.push_back(unit < 0x80 ? static_cast<uint8_t>(unit)
                                   : static_cast<uint8_t>(next(2) ? unit & 0xFF : '?'));
    }
    // resize shortens the narrow name or pads it with zeros. A zero would end the narrow name in
    // the field DecodeCompact builds, so each zero becomes 'z'.
    narrow.resize(next(length + 5));  // shorter or longer than the name
    for (uint8_t& b : narrow) b = b == 0 ? 'z' : b;
    std::vector<uint8_t> encoded = EncodeCompactName(name, narrow);
    ASSERT_EQ(DecodeCompact(narrow, encoded), name) << round;
    // Never worse than one word per unit: high byte, flags, two bytes each.
    EXPECT_LE(encoded.size(), 1 + (length + 3) / 4 + 2 * length);
  }
}

// ---- Name fields --------------------------------------------------------------------------

bool RoundTrips(uint32_t codePage, const std::u16string& name) {
  // Uses buffers of 4096 bytes and 1100 units, which are larger than the longest name these tests
  // pass in.
  char narrow[4096];
  wchar16 back[1100];
  int n = plat::WideToMultiByte(codePage, name.c_str(), -1, narrow, sizeof(narrow));
  if (n <= 0) return false;
  int units = plat::MultiByteToWide(codePage, narrow, -1, back, 1100);
  // units counts the terminator, so the comparison leaves it out.
  return units > 0 && std::u16string(back, units - 1) == name;
}

TEST(TavpackNameField, PlainNamesStayNarrow) {
  NameField field;
  // An ASCII name stays narrow, backslash included, with no Unicode flag.
  ASSERT_EQ(BuildNameField(u"docs\\read me.txt", &field), NameError::kNone);
  EXPECT_FALSE(field.unicode);
  EXPECT_EQ(field.bytes, Ascii("docs\\read me.txt"));
}

TEST(TavpackNameField, OtherNamesCarryTheShorterUnicodeForm) {
  const std::u16string names[] = {
      u"\u65e5\u672c\u8a9e\\file.txt",
      u"\u041e\u0422\u0427\u0415\u0422.txt",
      u"emoji_\U0001F600.txt",
      u"a_long_plain_prefix_then_\u4e2d",
      u"\u0101\u0102\u0103\u0104\u0105\u0106\u0107\u0108",
      u"Gr\u00fcn \u03a3.txt",
  };
  for (const std::u16string& name : names) {
    SCOPED_TRACE(tavpack::Utf16ToUtf8(name));
    NameField field;
    ASSERT_EQ(BuildNameField(name, &field), NameError::kNone);
    // A name that converts exactly in both the OEM and the ANSI code page must stay narrow. Which
    // names do depends on the machine's code pages.
    bool exact = RoundTrips(plat::kCodePageOem, name) && RoundTrips(plat::kCodePageAnsi, name);
    if (exact) {
      EXPECT_FALSE(field.unicode);
      continue;
    }
    ASSERT_TRUE(field.unicode);
    EXPECT_EQ(DecodeField(field), name);
    // The shorter of the two forms.
    char narrow[4096];
    int n = plat::WideToMultiByte(plat::kCodePageOem, name.c_str(), -1, narrow, sizeof(narrow));
    ASSERT_GT(n, 0);
    std::vector<uint8_t> narrowBytes(narrow, narrow + n - 1);
    // The compact form costs the narrow bytes, one zero and the encoding. The UTF-8 form has no
    // zero. The field must take whichever of the two is smaller.
    size_t compact = narrowBytes.size() + 1 + EncodeCompactName(name, narrowBytes).size();
    size_t utf8 = tavpack::Utf16ToUtf8(name).size();
    EXPECT_EQ(field.bytes.size(), std::min(compact, utf8));
  }
}

// A plain name may have up to 1023 units, and 1024 are refused. 1023 CJK units are 3069 bytes as
// UTF-8, which is inside the 4095-byte field limit. One unit more is still refused, because the
// unit count itself is too long.
TEST(TavpackNameField, LimitsOfWhatTheReaderTakesBack) {
  NameField field;
  EXPECT_EQ(BuildNameField(u"", &field), NameError::kEmpty);
  EXPECT_EQ(BuildNameField(std::u16string(1023, u'a'), &field), NameError::kNone);
  EXPECT_EQ(field.bytes.size(), 1023u);
  EXPECT_EQ(BuildNameField(std::u16string(1024, u'a'), &field), NameError::kTooLong);

  std::u16string wide(1023, u'\u4e2d');
  ASSERT_EQ(BuildNameField(wide, &field), NameError::kNone);
  EXPECT_TRUE(field.unicode);
  EXPECT_LE(field.bytes.size(), 4095u);
  EXPECT_EQ(DecodeField(field), wide);
  EXPECT_EQ(BuildNameField(wide + u"\u4e2d", &field), NameError::kTooLong);
}

}  // namespace
