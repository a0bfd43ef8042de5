#include "textpanel/html_document.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "guarded_buffer.h"
#include "platform/platform.h"
#include "textpanel/html_text.h"
#include "util/memory.h"

namespace {

const std::string kStyle = "<style>body{font-family:\"Arial\";font-size:12;}</style>";
const std::string kHead =
    "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head>";
const std::string kSpoiltHead =
    "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=_tf-8\"></head>";
const std::string kBom = "\xEF\xBB\xBF";

size_t g_lastBlockSize = 0;

// What GlobalAlloc with GMEM_ZEROINIT gives, from the heap.
void* ZeroedHeapBlock(size_t size) {
  g_lastBlockSize = size;
  void* block = plat::HeapAllocate(size);
  if (block != nullptr) memset(block, 0, size);
  return block;
}

void* NoBlock(size_t) { return nullptr; }

// A block that ends right at a page the process may not touch.
std::unique_ptr<GuardedBuffer> g_guarded;
void* GuardedBlock(size_t size) {
  g_lastBlockSize = size;
  g_guarded.reset(new GuardedBuffer(size, GuardedBuffer::kGuardAfter));
  memset(g_guarded->Data(), 0, size);
  return g_guarded->Data();
}

bool RefuseUtf8(char*, size_t) { return false; }

// Builds the document and checks the block: its size, one zero-terminated
// document and nothing but zeros behind it.
std::string Build(const std::string& text, DocumentEncoding encoding,
                  Utf8BlockEncoder encode = EncodeBlockAsUtf8) {
  char* block = BuildDocument(text.c_str(), encoding, ZeroedHeapBlock, encode);
  EXPECT_NE(block, nullptr);
  if (block == nullptr) return "(none)";
  EXPECT_EQ(g_lastBlockSize, ConvertedTextSize(text.size()));
  const std::string document = block;
  for (size_t i = document.size(); i < g_lastBlockSize; ++i) {
    if (block[i] != 0) {
      ADD_FAILURE() << "byte " << i << " behind the document is not zero: " << text;
      break;
    }
  }
  FreeMemory(block);
  return document;
}

// UTF-8 of one ANSI character, through the system's view of the ANSI code
// page and an encoder of the test's own.
std::string AnsiCharAsUtf8(char c) {
  const char source[2] = {c, 0};
  wchar16 wide[2] = {};
  EXPECT_EQ(plat::MultiByteToWide(plat::kCodePageAnsi, source, 1, wide, 2), 1);
  const uint32_t u = wide[0];
  std::string utf8;
  if (u < 0x80) {
    utf8 += char(u);
  } else if (u < 0x800) {
    utf8 += char(0xC0 | (u >> 6));
    utf8 += char(0x80 | (u & 0x3F));
  } else {
    utf8 += char(0xE0 | (u >> 12));
    utf8 += char(0x80 | ((u >> 6) & 0x3F));
    utf8 += char(0x80 | (u & 0x3F));
  }
  return utf8;
}

TEST(HtmlDocument, EncodingFollowsTheSystem) {
  struct Case {
    bool windows9x;
    uint32_t build;
    DocumentEncoding encoding;
  } cases[] = {
      {true, 950, DocumentEncoding::kAnsi},              // Windows 95
      {true, 0x040003B6, DocumentEncoding::kAnsi},       // 4.0.950 with the version on top
      {true, 1111, DocumentEncoding::kAnsi},             // 95 OSR2
      {true, 1997, DocumentEncoding::kAnsi},
      {true, 1998, DocumentEncoding::kUtf8},             // Windows 98
      {true, 0x040A07CE, DocumentEncoding::kUtf8},       // 4.10.1998
      {true, 2222, DocumentEncoding::kUtf8},             // 98 SE
      {true, 3000, DocumentEncoding::kUtf8},             // ME
      {false, 950, DocumentEncoding::kUtf8},             // NT-class, any build
      {false, 7601, DocumentEncoding::kUtf8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DocumentEncodingFor(c.windows9x, c.build), c.encoding) << c.windows9x << " " << c.build;
  }
}

TEST(HtmlDocument, Documents) {
  const auto ansi = DocumentEncoding::kAnsi;
  const auto utf8 = DocumentEncoding::kUtf8;
  struct Case {
    std::string text;
    DocumentEncoding encoding;
    std::string document;
  } cases[] = {
      // HTML is wrapped unchanged.
      {"<b>x</b>", utf8, kBom + "<html>" + kHead + "<b>x</b></html>"},
      {"<b>x</b>", ansi, "<html><b>x</b></html>"},
      {"a  <i>b</i>", utf8, kBom + "<html>" + kHead + "a  <i>b</i></html>"},
      // The author's own document goes on inside ours, leading blanks gone.
      {"  <HTML><body>x</body></html>", utf8, kBom + "<html>" + kHead + "<body>x</body></html>"},
      {"<Html><p>y</p></html>", ansi, "<html><p>y</p></html>"},
      {" x <html><b>x</b>", ansi, "<html> x <html><b>x</b></html>"},
      {"<html lang=\"en\"><b>x</b>", ansi, "<html><html lang=\"en\"><b>x</b></html>"},
      // Plain text is converted, wrapper and all; the style stands in front.
      {"a  b", utf8, kBom + kStyle + "<html>" + kHead + "a &nbsp;b</html>"},
      {"a  b", ansi, kStyle + "<html>a &nbsp;b</html>"},
      {"  lead", ansi, kStyle + "<html> &nbsp;lead</html>"},
      {"one\r\n\r\ntwo\r\nthree", ansi, kStyle + "<html>one<br>two\r\nthree</html>"},
      {"Text one<br>Text two", utf8, kBom + kStyle + "<html>" + kHead + "Text one<br>Text two</html>"},
      {"<html>plain", ansi, kStyle + "<html>plain"},
      {"", utf8, kBom + kStyle + "<html>" + kHead + "</html>"},
      {"", ansi, kStyle + "<html></html>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Build(c.text, c.encoding), c.document) << c.text;
}

TEST(HtmlDocument, NonAsciiTextIsEncodedAsUtf8) {
  const char e = '\xE9', euro = '\x80';
  const std::string text = std::string("caf") + e + " " + euro + "</b>";
  EXPECT_EQ(Build(text, DocumentEncoding::kUtf8),
            kBom + "<html>" + kHead + "caf" + AnsiCharAsUtf8(e) + " " + AnsiCharAsUtf8(euro) +
                "</b></html>");
  EXPECT_EQ(Build(text, DocumentEncoding::kAnsi), "<html>" + text + "</html>");
}

TEST(HtmlDocument, FailedUtf8EncodingSpoilsTheDeclarationOnly) {
  // The character-set name moves with the style that plain text gets in
  // front; the "_" must land on it and nowhere else.
  EXPECT_EQ(Build("<b>x</b>", DocumentEncoding::kUtf8, RefuseUtf8),
            "<html>" + kSpoiltHead + "<b>x</b></html>");
  EXPECT_EQ(Build("a  b", DocumentEncoding::kUtf8, RefuseUtf8),
            kStyle + "<html>" + kSpoiltHead + "a &nbsp;b</html>");
  EXPECT_EQ(Build(std::string("caf\xE9"), DocumentEncoding::kUtf8, RefuseUtf8),
            kStyle + "<html>" + kSpoiltHead + "caf\xE9</html>");
}

TEST(HtmlDocument, EncoderLeavesTheBlockAloneWhenItDoesNotFit) {
  // "\x80" is three UTF-8 bytes in the host's code page and two or more in
  // any other; with the mark it cannot fit a block of twice the text.
  char block[8] = {'\x80', '\x80', '\x80', 0, 0, 0, 0, 0};
  const std::string before(block, sizeof block);
  EXPECT_FALSE(EncodeBlockAsUtf8(block, sizeof block));
  EXPECT_EQ(std::string(block, sizeof block), before);
  char tiny[3] = {'a', 0, 0};
  EXPECT_FALSE(EncodeBlockAsUtf8(tiny, sizeof tiny));
  EXPECT_EQ(tiny[0], 'a');
}

TEST(HtmlDocument, NoBlockNoDocument) {
  EXPECT_EQ(BuildDocument("<b>x</b>", DocumentEncoding::kUtf8, NoBlock), nullptr);
  EXPECT_EQ(BuildDocument("plain", DocumentEncoding::kAnsi, NoBlock), nullptr);
}

TEST(HtmlDocument, WorstCaseTextsFitTheirBlock) {
  // All blanks grow most under PlainToHtml; characters of three UTF-8 bytes
  // grow most under the encoding; line-break runs become "<br>" runs.
  const size_t length = 3000;
  std::string crlfs;
  while (crlfs.size() < length) crlfs += "\r\n";
  const std::string texts[] = {std::string(length, ' '), std::string(length, '\x80'),
                               std::string(length, '\xE9'), crlfs,
                               std::string(length / 2, ' ') + std::string(length / 2, '\x80')};
  for (const std::string& text : texts) {
    for (DocumentEncoding encoding : {DocumentEncoding::kUtf8, DocumentEncoding::kAnsi}) {
      char* block = BuildDocument(text.c_str(), encoding, GuardedBlock);
      ASSERT_NE(block, nullptr);
      const std::string document(block, strnlen(block, g_lastBlockSize));
      ASSERT_LT(document.size(), g_lastBlockSize);
      EXPECT_EQ(document.substr(document.size() - 7), "</html>");
      if (encoding == DocumentEncoding::kUtf8) {
        EXPECT_EQ(document.substr(0, 3), kBom);
      }
      EXPECT_EQ(document.find("_tf-8"), std::string::npos);
      g_guarded.reset();
    }
  }
}

}  // namespace
