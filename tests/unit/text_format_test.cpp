/*
 * Tests FormatText and VFormatText, a printf-like formatter that writes into a caller's buffer and
 * returns the length it stored. A shared helper formats into a large buffer, and the tests check
 * the output against fixed expected text or against the host's snprintf. Further cases cover
 * cutting at the buffer size, a zero size or null buffer, a null format, a huge width, and percent
 * signs inside arguments.
 */
#include "util/text_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Formats into a large buffer and checks that the returned length is the
// length of the text. Not declared with the printf attribute, so that the
// cases below may use the forms printf does not know.
std::string Format(const char* format, ...) {
  char buffer[4096];
  // The fill means the length check below only passes if the formatter writes its own terminator
  // at the returned length.
  memset(buffer, 'X', sizeof buffer);
  va_list args;
  va_start(args, format);
  int length = VFormatText(buffer, sizeof buffer, format, args);
  va_end(args);
  // The returned count must equal the text actually stored. In the huge-width test this is 4095,
  // not the width that was asked for.
  EXPECT_EQ(size_t(length), strlen(buffer)) << format;
  return buffer;
}

TEST(FormatText, Conversions) {
  // The expected text turns each non-ASCII character of this UTF-16 string into '?'.
  const char16_t wide[] = u"Wide \u00e9t\u00e9";
  int dummy = 0;
  char pointerText[32];
  // The expected %p text is uppercase hex, zero-padded to two digits per pointer byte, for example
  // 16 digits with 8-byte pointers.
  snprintf(pointerText, sizeof pointerText, "%0*llX", int(2 * sizeof(void*)),
           static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&dummy)));
  struct Case {
    std::string got;
    std::string expected;
  } cases[] = {
      {Format("plain text"), "plain text"},
      {Format(""), ""},
      {Format("Extracting %s", "C:\\a b\\file.txt"), "Extracting C:\\a b\\file.txt"},
      {Format("%s%s%d", "C:\\Temp\\", "TavSFX", 12), "C:\\Temp\\TavSFX12"},
      {Format("%s", static_cast<const char*>(nullptr)), "(null)"},
      {Format("[%.3s]", static_cast<const char*>(nullptr)), "[(nu]"},
      {Format("%c:\\", 'D'), "D:\\"},
      {Format("%d %i", -42, 17), "-42 17"},
      {Format("%d", INT_MIN), "-2147483648"},
      {Format("%d", INT_MAX), "2147483647"},
      {Format("%u", 4294967295u), "4294967295"},
      {Format("%x %X", 0xBEEFu, 0xBEEFu), "beef BEEF"},
      {Format("%08x", 0x1A2Bu), "00001a2b"},
      {Format("%#x %#X %#x", 255u, 255u, 0u), "0xff 0XFF 0"},
      {Format("%lu %ld %lx", 3000000000ul, -5l, 0xABCDEFul), "3000000000 -5 abcdef"},
      {Format("%hs %hd", "narrow", 9), "narrow 9"},
      {Format("100%%"), "100%"},
      {Format("[%5d][%-5d][%05d]", 42, 42, 42), "[   42][42   ][00042]"},
      {Format("[%05d][%-05d]", -42, -42), "[-0042][-42  ]"},
      {Format("[%.4d][%6.3d]", 7, -7), "[0007][  -007]"},
      {Format("[%8s][%-8s]", "ab", "ab"), "[      ab][ab      ]"},
      {Format("[%.2s][%5.1s]", "abcdef", "xyz"), "[ab][    x]"},
      {Format("[%3c][%-3c]", 'a', 'b'), "[  a][b  ]"},
      {Format("%S|%ls|%ws", wide, wide, wide), "Wide ?t?|Wide ?t?|Wide ?t?"},
      {Format("%C%lc%wc%hC", u'A', u'\u00e9', u'z', 'n'), "A?zn"},
      {Format("%S", static_cast<const char16_t*>(nullptr)), "(null)"},
      {Format("%p", static_cast<void*>(&dummy)), pointerText},
      {Format("%y %d", 5), "y 5"},  // unknown conversion: the letter, no argument
      {Format("%*d|", 3), "*d|"},   // no '*' width: the star prints itself
      {Format("end %"), "end "},
      {Format("%s %s %s", "a", "", "c"), "a  c"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(FormatText, AgreesWithPrintfOnTheCommonForms) {
  const char* flagSets[] = {"", "-", "0", "#", "-0", "0#", "-#"};
  const char* widths[] = {"", "1", "6", "12"};
  const char* precisions[] = {"", ".0", ".1", ".5"};
  const char* types = "diuxX";
  // Plain ints also feed u, x and X, so INT_MIN and -1 check the unsigned view of the same bits.
  const int values[] = {0, 1, -1, 42, -42, 0x7FFFFFFF, INT_MIN, 123456};
  for (const char* flags : flagSets) {
    for (const char* width : widths) {
      for (const char* precision : precisions) {
        for (const char* type = types; *type; type++) {
          // '#' with d, i or u has no defined meaning in printf, so there is nothing to compare
          // against. This skips 144 of the 560 formats, leaving 416, each run with 8 values.
          if (strchr(flags, '#') && (*type == 'd' || *type == 'i' || *type == 'u')) continue;
          // For example, flags "-0", width "6", precision ".1" and 'x' give "<%-06.1x>". The angle
          // brackets make any padding visible.
          std::string format = std::string("<%") + flags + width + precision + *type + ">";
          for (int value : values) {
            char expected[128];
            snprintf(expected, sizeof expected, format.c_str(), value);
            EXPECT_EQ(Format(format.c_str(), value), expected) << format << " " << value;
          }
        }
      }
    }
  }
}

TEST(FormatText, CutsAtTheBufferSize) {
  struct Case {
    size_t size;
    const char* expected;
  } cases[] = {
      {1, ""}, {2, "a"}, {6, "ab 00"}, {9, "ab 00042"}, {10, "ab 00042 "}, {12, "ab 00042  x"},
      {13, "ab 00042  xy"}, {100, "ab 00042  xy"},
  };
  for (const Case& c : cases) {
    char buffer[128];
    // The '#' fill lets the check below catch any byte written at index size.
    memset(buffer, '#', sizeof buffer);
    int length = FormatText(buffer, c.size, "ab %05d %3s", 42, "xy");
    EXPECT_STREQ(buffer, c.expected) << "size " << c.size;
    // Unlike snprintf, the result is the length stored after the cut, not the length the whole
    // text would have had.
    EXPECT_EQ(length, int(strlen(c.expected))) << "size " << c.size;
    EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer at size " << c.size;
  }
}

TEST(FormatText, ZeroSizeWritesNothing) {
  char buffer[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(FormatText(buffer, 0, "%s", "text"), 0);
  EXPECT_EQ(buffer[0], '#');
  // A null buffer is accepted when the size is zero.
  EXPECT_EQ(FormatText(nullptr, 0, "text"), 0);
}

TEST(FormatText, NullFormatGivesEmptyText) {
  char buffer[8] = "old";
  const char* format = nullptr;
  EXPECT_EQ(FormatText(buffer, sizeof buffer, format), 0);
  // The earlier "old" contents are replaced by an empty string.
  EXPECT_STREQ(buffer, "");
}

TEST(FormatText, HugeWidthIsBoundedAndCut) {
  std::string text = Format("%999999999999d|", 5);
  // The width is far beyond int, yet the output is bounded. Right-aligned padding alone fills the
  // 4096-byte buffer, so the digit and the '|' are cut off.
  EXPECT_EQ(text, std::string(4095, ' '));
}

TEST(FormatText, PercentInArgumentIsNotInterpreted) {
  // Conversion forms inside an argument, including %n, are copied character for character.
  EXPECT_EQ(Format("Extracting %s", "100%s%d%n.txt"), "Extracting 100%s%d%n.txt");
}

}  // namespace
