// The compact Unicode name encoding and UTF-8 names.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "archive/unicode_names.h"

namespace {

// A name field: the narrow name, its zero byte, then the encoded data.
struct NameField {
  std::vector<uint8_t> bytes;
  size_t encodedOffset;
};

NameField MakeField(const std::string& narrow, const std::vector<uint8_t>& encoded) {
  NameField field;
  field.bytes.assign(narrow.begin(), narrow.end());
  field.bytes.push_back(0);
  field.encodedOffset = field.bytes.size();
  field.bytes.insert(field.bytes.end(), encoded.begin(), encoded.end());
  return field;
}

std::u16string Decode(const NameField& field, size_t capacity = 1024) {
  // A copy of exactly the field's size, so that the sanitizer builds see any
  // read past it.
  const size_t size = field.bytes.size();
  std::unique_ptr<uint8_t[]> exact(new uint8_t[size]);
  std::copy(field.bytes.begin(), field.bytes.end(), exact.get());
  std::vector<wchar16> out(capacity + 1, u'#');
  CompactNameState state{0xAA, 5};  // stale state from an earlier name
  const size_t n = DecodeCompactName(&state, exact.get(), size, exact.get() + field.encodedOffset,
                                     size - field.encodedOffset, out.data(), capacity);
  EXPECT_EQ(out[n], 0);
  EXPECT_EQ(out[capacity], u'#');  // nothing written past the capacity
  return std::u16string(out.data(), n);
}

TEST(DecodeCompactName, OnlyTheHighByteGivesAnEmptyName) {
  EXPECT_EQ(Decode(MakeField("abc", {0x04})), u"");
}

TEST(DecodeCompactName, NoEncodedDataGivesAnEmptyName) {
  EXPECT_EQ(Decode(MakeField("abc", {})), u"");
}

TEST(DecodeCompactName, FourLowBytesFromOneFlagsByte) {
  EXPECT_EQ(Decode(MakeField("ABCD", {0x00, 0x00, 0x41, 0x42, 0x43, 0x44})), u"ABCD");
}

TEST(DecodeCompactName, HighAndLowByte) {
  // Operation 1 twice: units 0x04 0x10 and 0x04 0x4F.
  EXPECT_EQ(Decode(MakeField("ab", {0x04, 0x50, 0x10, 0x4F})), u"\u0410\u044F");
}

TEST(DecodeCompactName, FullUnitLowByteFirst) {
  EXPECT_EQ(Decode(MakeField("x", {0x00, 0x80, 0xAC, 0x20})), u"\u20AC");
}

TEST(DecodeCompactName, CopyFromTheNarrowName) {
  EXPECT_EQ(Decode(MakeField("abcdef", {0x00, 0xC0, 0x01})), u"abc");
}

TEST(DecodeCompactName, CopyWithCorrection) {
  // L = 0x81: three units, each high 0x04 and the name byte plus 0x10.
  EXPECT_EQ(Decode(MakeField("\x20\x21\xF5", {0x04, 0xC0, 0x81, 0x10})),
            u"\u0430\u0431\u0405");
}

TEST(DecodeCompactName, MixedOperationsAndASecondFlagsByte) {
  // Flags 0xC6 = 11 00 01 10: copy 2 of the name, a low byte, high+low, a full
  // unit; then flags 0x00: one more low byte.
  const NameField field =
      MakeField("ab", {0x04, 0xC6, 0x00, 0x2E, 0x30, 0xD8, 0x3A, 0x00, 0x7A});
  EXPECT_EQ(Decode(field), u"ab.\u0430\u3AD8z");
}

TEST(DecodeCompactName, CopyReachesPastTheNarrowNameWithinTheField) {
  // Five units from a two-letter name: its zero byte and the encoded data
  // follow it in the name field and are copied as they stand.
  const NameField field = MakeField("ab", {0x00, 0xC0, 0x03});
  EXPECT_EQ(Decode(field), std::u16string(u"ab\0\0\xC0", 5));
}

TEST(DecodeCompactName, CopyPastTheNameFieldEndsTheName) {
  // Nine units asked from a field of six bytes: decoding stops at the end of
  // the field, never reading past it.
  const NameField field = MakeField("ab", {0x00, 0xC0, 0x07});
  EXPECT_EQ(field.bytes.size(), 6u);
  EXPECT_EQ(Decode(field), std::u16string(u"ab\0\0\xC0\x07", 6));
}

TEST(DecodeCompactName, OperationCutShortByTheEndOfTheDataEndsTheName) {
  EXPECT_EQ(Decode(MakeField("x", {0x00, 0x20, 0x41, 0xAC})), u"A");  // op 2 lacks a byte
  EXPECT_EQ(Decode(MakeField("x", {0x00, 0xC0})), u"");               // op 3 lacks its length
  EXPECT_EQ(Decode(MakeField("x", {0x00, 0xC0, 0x81})), u"");         // and its correction
  EXPECT_EQ(Decode(MakeField("x", {0x00, 0x00})), u"");               // flags without data
}

TEST(DecodeCompactName, CapacityCutsTheName) {
  // 1100 low bytes in operations of type 0, 4 per flags byte.
  std::vector<uint8_t> encoded = {0x00};
  for (int i = 0; i < 1100; ++i) {
    if (i % 4 == 0) encoded.push_back(0x00);
    encoded.push_back(static_cast<uint8_t>('a' + i % 26));
  }
  const std::u16string name = Decode(MakeField("n", encoded), 1024);
  ASSERT_EQ(name.size(), 1023u);
  EXPECT_EQ(name[0], u'a');
  EXPECT_EQ(name[1022], u'a' + 1022 % 26);
}

TEST(DecodeCompactName, CapacityStopsACopyEarly) {
  std::vector<uint8_t> encoded = {0x00, 0xC0, 0x7F};  // 129 units asked
  const std::string narrow(200, 'q');
  EXPECT_EQ(Decode(MakeField(narrow, encoded), 10), std::u16string(9, u'q'));
  EXPECT_EQ(Decode(MakeField(narrow, encoded), 1), u"");
}

TEST(DecodeCompactName, StateIsResetAndAdvanced) {
  const NameField field = MakeField("ab", {0x00, 0x00, 0x41});
  CompactNameState state{0xC0, 8};  // would make the first operation a copy
  wchar16 out[8];
  EXPECT_EQ(DecodeCompactName(&state, field.bytes.data(), field.bytes.size(),
                              field.bytes.data() + field.encodedOffset, 3, out, 8),
            1u);
  EXPECT_EQ(out[0], u'A');
  EXPECT_EQ(state.flagBitsLeft, 6);
}

TEST(DecodeCompactName, ArbitraryDataStaysInItsBuffers) {
  // Deterministic pseudo-random fields: the sanitizer builds catch any read
  // past the field, the guard unit any write past the output.
  uint32_t seed = 2024;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  for (int round = 0; round < 3000; ++round) {
    const size_t narrowLength = next() % 12;
    std::string narrow;
    for (size_t i = 0; i < narrowLength; ++i) narrow += static_cast<char>(next() | 1);
    std::vector<uint8_t> encoded(next() % 40);
    for (uint8_t& b : encoded) b = next();
    const size_t capacity = 1 + next() % 64;
    const std::u16string name = Decode(MakeField(narrow, encoded), capacity);
    EXPECT_LT(name.size(), capacity);
  }
}

std::u16string DecodeUtf8Text(const std::string& text, size_t capacity = 1023) {
  std::vector<wchar16> out(capacity + 1, u'#');
  const size_t n = DecodeUtf8(text.c_str(), out.data(), capacity);
  EXPECT_LT(n, capacity);
  EXPECT_EQ(out[n], 0);
  EXPECT_EQ(out[capacity], u'#');
  return std::u16string(out.data(), n);
}

TEST(DecodeUtf8, Cases) {
  struct Case {
    const char* utf8;
    const char16_t* wide;
  };
  const Case cases[] = {
      {"plain.txt", u"plain.txt"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"caf\xC3\xA9", u"caf\u00E9"},
      {"ab\x80" "cd", u"ab"},                // stray continuation byte
      {"a\xC3" "b", u"a"},                   // continuation byte missing
      {"a\xE2\x82", u"a"},                   // cut before the terminator
      {"a\xF8\x88\x80\x80\x80", u"a"},       // five-byte lead
      {"a\xF4\x90\x80\x80" "b", u"a"},       // above U+10FFFF
      {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},  // U+10FFFF
      {"\xC0\xAF", u"/"},                    // overlong forms are taken
      {"\xE0\x80\xAF", u"/"},
      {"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeUtf8Text(c.utf8), c.wide) << c.utf8;
}

TEST(DecodeUtf8, CutAtTheRoomLeft) {
  // Capacity 1023 leaves room for 1022 units and the terminator.
  EXPECT_EQ(DecodeUtf8Text(std::string(1500, 'x')), std::u16string(1022, u'x'));
  // A pair that does not fit whole is left out.
  EXPECT_EQ(DecodeUtf8Text("ab\xF0\x9F\x98\x80", 4), u"ab");
  EXPECT_EQ(DecodeUtf8Text("ab\xF0\x9F\x98\x80", 5), u"ab\xD83D\xDE00");
  EXPECT_EQ(DecodeUtf8Text("abc", 1), u"");
}

TEST(DecodeUtf8, ArbitraryBytesStayInTheirBuffers) {
  uint32_t seed = 77;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text(next() % 24, ' ');
    for (char& c : text) c = static_cast<char>(next() | 0x80);  // mostly multi-byte
    const size_t capacity = 1 + next() % 16;
    EXPECT_LT(DecodeUtf8Text(text, capacity).size(), capacity);
  }
}

TEST(DecodeUtf8, ZeroCapacityWritesNothing) {
  wchar16 out[1] = {u'#'};
  EXPECT_EQ(DecodeUtf8("abc", out, 0), 0u);
  EXPECT_EQ(out[0], u'#');
}

}  // namespace
