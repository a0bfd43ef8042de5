/*
 * Tests for the text conversions. ConvertedTextSize gives the buffer size for a text length, and
 * IsHtml judges a text by the presence of a closing tag. PlainToHtml rewrites a buffer in place
 * behind a style prefix. HtmlToPlain and PanelPlainText return new text that the caller frees with
 * FreeMemory. GuardedBuffer places a page that may not be touched right after the data, so any
 * read or write past the end fails.
 */
#include "textpanel/html_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "guarded_buffer.h"
#include "util/memory.h"

namespace {

// This is the exact prefix PlainToHtml writes before every result, even for empty text.
const std::string kStyle = "<style>body{font-family:\"Arial\";font-size:12;}</style>";

// The installer's default text: string ids 150 to 155, each after a blank.
const std::string kDefaultText =
    " <ul><li>Press <b>Install</b> button to start extraction.</li><br><br>"
    " <li>Use <b>Browse</b> button to select the destination"
    " folder from the folders tree. It can be also entered"
    " manually.</lI><br><br>"
    " <lI>If the destination folder does not exist, it will be"
    " created automatically before extraction.</lI></ul>";

// PlainToHtml in a buffer of exactly the size the text is promised.
std::string ConvertPlain(const std::string& text) {
  // PlainToHtml converts in place, so the text and its terminator are copied into a buffer of the
  // promised size first.
  std::vector<char> buffer(ConvertedTextSize(text.size()));
  memcpy(buffer.data(), text.c_str(), text.size() + 1);
  EXPECT_TRUE(PlainToHtml(buffer.data(), buffer.size())) << text;
  return buffer.data();
}

// A null result fails the expectation and returns "(none)", so the comparison that follows fails
// visibly too.
std::string TakeText(char* text) {
  EXPECT_NE(text, nullptr);
  if (text == nullptr) return "(none)";
  std::string result = text;
  FreeMemory(text);
  return result;
}

std::string Plain(const std::string& text) { return TakeText(HtmlToPlain(text.c_str())); }

// The size is six times the length plus 256: 0 gives 256, 10 gives 60+256 = 316; for SIZE_MAX/6,
// the added 256 overflows, and 0 reports that.
TEST(HtmlText, ConvertedTextSizeIsSixTimesPlusReserve) {
  EXPECT_EQ(ConvertedTextSize(0), 256u);
  EXPECT_EQ(ConvertedTextSize(10), 316u);
  EXPECT_EQ(ConvertedTextSize(SIZE_MAX / 6), 0u);  // would wrap around
}

TEST(HtmlText, IsHtmlNeedsAClosingTag) {
  const std::string slash18 = "</" + std::string(17, 'x') + ">";  // ">" at offset 19
  const std::string slash19 = "</" + std::string(18, 'x') + ">";  // ">" at offset 20
  struct Case {
    std::string text;
    bool html;
  } cases[] = {
      {"", false},
      {"just words", false},
      {"<br>", false},
      {"one<br>two<p>three", false},
      {"</>", true},
      {"< /b>", false},
      {"a</b>", true},
      {"<b>Bold</B>", true},
      {"x</", false},
      {"x<", false},
      {"</b", false},
      {"</b <b>", true},  // the ">" of the next tag lies within reach
      {slash18, true},
      {slash19, false},
      {"</ " + std::string(20, ' ') + "> and </i>", true},
      {kDefaultText, true},
  };
  // The "</" must be adjacent, and its ">" counts up to offset 19 from the "<", not 20; the ">"
  // may belong to a later tag, and a later closing tag still makes the text HTML.
  for (const Case& c : cases) EXPECT_EQ(IsHtml(c.text.c_str()), c.html) << c.text;
}

// Each blank after the first in a run becomes "&nbsp;". Each pair of CRLFs in a row becomes one
// "<br>", so n pairs give n-1. A single CRLF, a lone CR or LF, tags and entities stay as they are.
TEST(HtmlText, PlainToHtmlKeepsBlankLinesAndBlankRuns) {
  struct Case {
    std::string text, html;
  } cases[] = {
      {"", ""},
      {"words", "words"},
      {"a b", "a b"},
      {"a  b", "a &nbsp;b"},
      {"a   b", "a &nbsp;&nbsp;b"},
      {" a", " a"},
      {"  a", " &nbsp;a"},
      {"a ", "a "},
      {"one\r\ntwo", "one\r\ntwo"},
      {"one\r\n\r\ntwo", "one<br>two"},
      {"one\r\n\r\n\r\ntwo", "one<br><br>two"},
      {"one\r\n\r\n\r\n\r\ntwo", "one<br><br><br>two"},
      {"end\r\n\r\n", "end<br>"},
      {"\r\n\r\nstart", "<br>start"},
      {"\r\n\r\n\r", "<br>\r"},
      {"a\n\nb", "a\n\nb"},
      {"a\r\r\n\nb", "a\r\r\n\nb"},
      {"a \r\n\r\n b", "a <br> b"},
      {"x<br>y", "x<br>y"},
      {"Tab\t\tkept", "Tab\t\tkept"},
      {"R&D; <i>as is", "R&D; <i>as is"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertPlain(c.text), kStyle + c.html) << c.text;
}

TEST(HtmlText, PlainToHtmlRefusesAnUndersizedBuffer) {
  const std::string text = "a  b";
  const std::string expected = kStyle + "a &nbsp;b";
  std::vector<char> buffer(expected.size() + 1);
  memcpy(buffer.data(), text.c_str(), text.size() + 1);
  // The buffer holds the result and its terminator with no byte to spare; one byte less makes
  // PlainToHtml fail and leave the text untouched.
  EXPECT_FALSE(PlainToHtml(buffer.data(), buffer.size() - 1));
  EXPECT_EQ(std::string(buffer.data()), text);
  EXPECT_TRUE(PlainToHtml(buffer.data(), buffer.size()));
  EXPECT_EQ(std::string(buffer.data()), expected);
}

TEST(HtmlText, PlainToHtmlWorstCaseFillsItsBufferAndNoMore) {
  // Every blank after the first becomes six characters: the largest growth.
  const size_t length = 5000;
  const size_t size = ConvertedTextSize(length);
  GuardedBuffer buffer(size, GuardedBuffer::kGuardAfter);
  char* text = reinterpret_cast<char*>(buffer.Data());
  memset(text, ' ', length);
  text[length] = 0;
  ASSERT_TRUE(PlainToHtml(text, size));
  // Trace: 5000 blanks keep the first and turn 4999 into six characters each; with the terminator
  // this fits the 6*5000+256 bytes, and the guard page catches any write past them.
  const size_t expected = kStyle.size() + 1 + 6 * (length - 1);
  EXPECT_EQ(strlen(text), expected);
  EXPECT_LE(expected + 1, size);
}

// In HTML, tags go, any-case "<br>" gives CRLF and "</p>" gives two, line breaks and blank runs
// become one blank, and an entity is dropped whole. A "&" with no ";", a blank in its name, or an
// empty name stays; "&&amp;" keeps the first "&". Style blocks go even when unclosed, and a tag
// cut off at the end is dropped.
TEST(HtmlText, HtmlToPlainRemovesTagsAndEntities) {
  const std::string reach19 = "x&" + std::string(18, 'n') + ";y</b>";  // ";" at offset 19
  const std::string reach20 = "x&" + std::string(19, 'n') + ";y</b>";  // ";" at offset 20
  struct Case {
    std::string html, plain;
  } cases[] = {
      // Tags, with and without attributes, in any case.
      {"<b>bold</b> text", "bold text"},
      {"<FONT color=\"red\">red</FONT>", "red"},
      {"a<BR>b</b>", "a\r\nb"},
      {"a<br>b<Br>c</b>", "a\r\nb\r\nc"},
      {"<p>one</p>two", "one\r\n\r\ntwo"},
      {"<P>one</P>two", "one\r\n\r\ntwo"},
      {"a<br/>b</b>", "ab"},  // only "<br>" itself breaks the line
      {"<ul><li>one</li><li>two</li></ul>", "onetwo"},
      // Line breaks and blanks in HTML.
      {"a\r\nb</b>", "a b"},
      {"a\nb\rc</b>", "a b c"},
      {"a \r\n b</b>", "a b"},
      {"\r\nb</b>", " b"},
      {"a   b</b>", "a b"},
      {"a <b> b</b>", "a b"},
      {"  lead</b>", " lead"},
      // Entities.
      {"Tom &amp; Jerry</b>", "Tom Jerry"},
      {"a &nbsp;b</b>", "a b"},
      {"&lt;tag&gt;</b>", "tag"},
      {"&#169; 2026</b>", " 2026"},
      {"&unknownname;x</b>", "x"},
      {"a&b</b>", "a&b"},
      {"a & b</b>", "a & b"},
      {"Fish & Chips; more</b>", "Fish & Chips; more"},
      {"&;</b>", "&;"},
      {"&&amp;</b>", "&"},
      {reach19, "xy"},
      {reach20, "x&" + std::string(19, 'n') + ";y"},
      {"end&amp</b>", "end&amp"},
      // Style blocks.
      {kStyle + "text</b>", "text"},
      {"<STYLE>p{}</Style>t</b>", "t"},
      {"</b>a<style>never closed", "a"},
      // Malformed tags at the end.
      {"</b>a<", "a"},
      {"</b>a<b", "a"},
      {"a</", "a"},
      {"</p", ""},
      {"</>", ""},
      // Plain input: line breaks and entities stay, blanks and tags do not.
      {"line1\r\nline2", "line1\r\nline2"},
      {"a &amp; b", "a &amp; b"},
      {"a  b", "a b"},
      {"x<br>y", "x\r\ny"},
      {"no tags at all", "no tags at all"},
      {"", ""},
  };
  // Input that IsHtml rejects keeps its line breaks and entities, yet still collapses blanks and
  // turns "<br>" into CRLF.
  for (const Case& c : cases) EXPECT_EQ(Plain(c.html), c.plain) << c.html;
}

TEST(HtmlText, DefaultTextGivesThreeParagraphs) {
  // Each "<br><br>" gives a blank line between paragraphs, and the blank in front of each list
  // item stays as one blank.
  EXPECT_EQ(Plain(kDefaultText),
            " Press Install button to start extraction.\r\n\r\n"
            " Use Browse button to select the destination folder from the folders tree. It can "
            "be also entered manually.\r\n\r\n"
            " If the destination folder does not exist, it will be created automatically before "
            "extraction.");
}

TEST(HtmlText, HtmlToPlainReadsNothingPastTheText) {
  // Each text ends right at a page that may not be touched.
  const char* texts[] = {"a<", "</p", "<style>", "x&abc", "</b>&", "a</b>\r", "<br"};
  // Each text stops inside a tag, entity or style block right at its terminator; a look-ahead for
  // ">" or ";" that ran past the terminator would touch the guard page.
  for (const char* text : texts) {
    GuardedBuffer buffer(std::string(text) + '\0', GuardedBuffer::kGuardAfter);
    const char* guarded = reinterpret_cast<const char*>(buffer.Data());
    IsHtml(guarded);
    char* plain = HtmlToPlain(guarded);
    ASSERT_NE(plain, nullptr) << text;
    EXPECT_LE(strlen(plain), strlen(text)) << text;
    FreeMemory(plain);
  }
}

TEST(HtmlText, PanelPlainTextBreaksLinesAsTheBrowserWould) {
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"one\r\ntwo", "one two"},
      {"one\r\n\r\ntwo", "one\r\ntwo"},
      {"one\r\n\r\n\r\ntwo", "one\r\n\r\ntwo"},
      {"a  b", "a b"},
      {"Text one<br>Text two", "Text one\r\nText two"},
      {"Q&A; here", "Q here"},
      {"<b>Bold</b>\r\nand on", "Bold and on"},
      {kDefaultText, Plain(kDefaultText)},
      {"", ""},
  };
  // Each expected result is what PlainToHtml and then HtmlToPlain give. "Q&A; here" loses "&A;"
  // because the style prefix makes the converted text HTML, and a single CRLF becomes a blank.
  for (const Case& c : cases) EXPECT_EQ(TakeText(PanelPlainText(c.text.c_str())), c.shown) << c.text;
}

}  // namespace
