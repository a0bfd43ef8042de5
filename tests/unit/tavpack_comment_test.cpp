/*
 * Checks PrepareComment, which turns the bytes of a comment file into the payload an archive
 * stores. Bytes that are not Unicode text, as the first test shows by example, are kept unchanged.
 * A UTF-8 byte-order mark is dropped. Unicode text is written in the ANSI code page when every
 * character survives the round trip, and otherwise as UTF-16LE with the utf16 flag set. AnsiOf
 * decides which of the two outcomes each case should have, so the expectations follow the code
 * page of the machine running the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tavpack/format/comment_text.h"

namespace {

using tavpack::CommentPayload;
using tavpack::PrepareComment;

std::vector<uint8_t> B(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Writes each UTF-16 unit low byte first, with no byte-order mark. A character outside the basic
// plane arrives as a surrogate pair and leaves as four bytes.
std::vector<uint8_t> Utf16Le(const std::u16string& text) {
  std::vector<uint8_t> out;
  for (char16_t unit : text) {
    out.push_back(static_cast<uint8_t>(unit & 0xFF));
    out.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return out;
}

// The ANSI bytes of text when the ANSI code page holds all of it.
bool AnsiOf(const std::u16string& text, std::vector<uint8_t>* out) {
  // The fixed buffers limit the texts this helper can judge to 255 narrow bytes and 127 units plus
  // terminators. A longer text fails the conversion, so the test expects UTF-16 for it.
  char narrow[256];
  wchar16 back[128];
  // A length of -1 converts the terminator too, so n counts it; that is why only n - 1 bytes are
  // kept below.
  int n = plat::WideToMultiByte(plat::kCodePageAnsi, text.c_str(), -1, narrow, sizeof(narrow));
  if (n <= 0) return false;
  int units = plat::MultiByteToWide(plat::kCodePageAnsi, narrow, -1, back, 128);
  // A code page that cannot hold a character gives back a different text, so the mismatch sends
  // the case to the UTF-16 branch.
  if (units <= 0 || std::u16string(back, units - 1) != text) return false;
  out->assign(narrow, narrow + n - 1);
  return true;
}

TEST(TavpackComment, BytesThatAreNotUnicodeTextStayAsTheyAre) {
  // Each case must come back byte for byte with utf16 false. This includes the empty input and an
  // embedded zero byte, which is built with an explicit length of 3 so the string keeps it.
  const std::string cases[] = {
      "",
      "Title=Setup\r\nText=Hello\r\n",
      "Title=Caf\xe9\r\n",     // Windows-1252, not UTF-8
      std::string("a\0b", 3),  // a zero byte is data too
      "\xc3",                  // UTF-8 cut off
  };
  for (const std::string& text : cases) {
    CommentPayload payload = PrepareComment(B(text));
    EXPECT_FALSE(payload.utf16);
    EXPECT_EQ(payload.bytes, B(text));
  }
}

TEST(TavpackComment, Utf8MarkIsDropped) {
  // Only the three mark bytes go; the ASCII rest is the same in any ANSI code page.
  CommentPayload payload = PrepareComment(B("\xef\xbb\xbfTitle=Setup\r\n"));
  EXPECT_FALSE(payload.utf16);
  EXPECT_EQ(payload.bytes, B("Title=Setup\r\n"));
}

TEST(TavpackComment, UnicodeTextGoesToAnsiWhenItCanElseToUtf16) {
  struct Case {
    std::vector<uint8_t> file;
    std::u16string text;
  } cases[] = {
      {B("Title=Caf\xc3\xa9\r\n"), u"Title=Caf\u00e9\r\n"},
      {B("\xef\xbb\xbfGr\xc3\xbc\xc3\x9f"), u"Gr\u00fc\u00df"},
      {B("Title=\xe6\x97\xa5\xe6\x9c\xac\r\n"), u"Title=\u65e5\u672c\r\n"},
      {B("\xef\xbb\xbf\xd0\x9e\xd0\xa2"), u"\u041e\u0422"},
      {Cat(B("\xff\xfe"), Utf16Le(u"Text=\u20ac \u0146")), u"Text=\u20ac \u0146"},
      {Cat(B("\xff\xfe"), Utf16Le(u"plain")), u"plain"},
      {Cat(B("\xfe\xff"), {0x00, 'A', 0x4e, 0x2d}), u"A\u4e2d"},
  };
  for (const Case& c : cases) {
    CommentPayload payload = PrepareComment(c.file);
    std::vector<uint8_t> ansi;
    // The expected branch depends on the local ANSI code page. For example, the Latin text may
    // stay narrow on one machine and become UTF-16 on another.
    if (AnsiOf(c.text, &ansi)) {
      EXPECT_FALSE(payload.utf16);
      EXPECT_EQ(payload.bytes, ansi);
    } else {
      // No byte-order mark: the reader would turn it into a character.
      EXPECT_TRUE(payload.utf16);
      EXPECT_EQ(payload.bytes, Utf16Le(c.text));
    }
  }
  // Whatever the ANSI code page, these cannot all be in it.
  CommentPayload mixed = PrepareComment(B("\xd0\x9e \xe6\x97\xa5 \xce\xa3 \xe0\xb8\x81"));
  EXPECT_TRUE(mixed.utf16);
  EXPECT_EQ(mixed.bytes, Utf16Le(u"\u041e \u65e5 \u03a3 \u0e01"));
}

}  // namespace
