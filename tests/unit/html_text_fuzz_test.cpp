// Random texts through every conversion: nothing crashes, nothing is read or
// written outside its buffer (the sanitizer build sees every byte), and each
// result is one terminated text with the properties the conversions promise.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "textpanel/html_document.h"
#include "textpanel/html_text.h"
#include "util/memory.h"

namespace {

class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed) {}
  uint32_t Next(uint32_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % bound;
  }

 private:
  uint32_t state_;
};

// Mostly the pieces the conversions look for, so that tags, entities and
// line-break runs meet each other and the end of the text often.
std::string RandomText(Random& random) {
  static const char* const pieces[] = {"<",      ">",  "/",    "</",     "<br>", "<BR>", "</p>",
                                       "</P>",   "&",  ";",    "&amp;",  " ",    "  ",   "\r\n",
                                       "\r",     "\n", "<style>", "</style>", "<html>", "<HTML>",
                                       "</b>",   "a",  "text", "\xE9",   "\x80", "\t"};
  std::string text;
  const uint32_t count = random.Next(60);
  for (uint32_t i = 0; i < count; ++i) {
    if (random.Next(8) == 0) {
      text += static_cast<char>(1 + random.Next(255));
    } else {
      text += pieces[random.Next(sizeof pieces / sizeof pieces[0])];
    }
  }
  return text;
}

void* ZeroedHeapBlock(size_t size) {
  void* block = plat::HeapAllocate(size);
  if (block != nullptr) memset(block, 0, size);
  return block;
}

void CheckText(const std::string& text) {
  const size_t size = ConvertedTextSize(text.size());

  // PlainToHtml in a heap buffer of exactly the promised size.
  std::vector<char> buffer(size);
  memcpy(buffer.data(), text.c_str(), text.size() + 1);
  ASSERT_TRUE(PlainToHtml(buffer.data(), size));
  const size_t htmlLength = strnlen(buffer.data(), size);
  ASSERT_LT(htmlLength, size);
  EXPECT_TRUE(IsHtml(buffer.data()));
  EXPECT_EQ(std::string(buffer.data()).find("  "), std::string::npos);

  // HtmlToPlain never lengthens, never leaves a tag or two blanks in a row.
  char* plain = HtmlToPlain(text.c_str());
  ASSERT_NE(plain, nullptr);
  const std::string plainText = plain;
  FreeMemory(plain);
  EXPECT_LE(plainText.size(), text.size());
  EXPECT_EQ(plainText.find('<'), std::string::npos);
  EXPECT_EQ(plainText.find("  "), std::string::npos);

  char* shown = PanelPlainText(text.c_str());
  ASSERT_NE(shown, nullptr);
  EXPECT_LT(strlen(shown), size);
  FreeMemory(shown);

  for (DocumentEncoding encoding : {DocumentEncoding::kUtf8, DocumentEncoding::kAnsi}) {
    char* block = BuildDocument(text.c_str(), encoding, ZeroedHeapBlock);
    ASSERT_NE(block, nullptr);
    const size_t documentLength = strnlen(block, size);
    ASSERT_LT(documentLength, size);
    for (size_t i = documentLength; i < size; ++i) ASSERT_EQ(block[i], 0) << i;
    FreeMemory(block);
  }
}

TEST(HtmlTextFuzz, RandomTextsStayInsideTheirBuffers) {
  Random random(20261213);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = RandomText(random);
    SCOPED_TRACE(::testing::Message() << "round " << round);
    CheckText(text);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
