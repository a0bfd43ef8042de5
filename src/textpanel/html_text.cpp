#include "textpanel/html_text.h"

#include <cstring>

#include "platform/platform.h"
#include "textpanel/html_literals.h"
#include "textpanel/tag_match.h"
#include "util/memory.h"

namespace {

// The closing ">" of a closing tag lies within this many characters after
// the "<".
constexpr size_t kClosingTagReach = 19;
// An entity's ";" lies within this many characters after the "&".
constexpr size_t kEntityReach = 19;

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Characters that cannot be part of an entity name. Without this test a plain
// "Fish & Chips; more" would lose "& Chips;" in the text control although the
// browser shows it: a name never holds blanks, line breaks or markup.
bool EndsEntityName(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '&' || c == '<' || c == '>';
}

// The length of the entity that starts at the "&" of text ("&", name, ";"),
// or 0 when this "&" starts none and stays as it is.
size_t EntityLength(const char* text) {
  for (size_t k = 1; k <= kEntityReach && text[k] != 0; ++k) {
    if (text[k] == ';') return k > 1 ? k + 1 : 0;
    if (EndsEntityName(text[k])) return 0;
  }
  return 0;
}

// Feeds the HTML form of a plain text to emit(bytes, count) piece by piece,
// so that one walk both measures and writes it.
template <typename Emit>
void EmitPlainAsHtml(const char* text, Emit emit) {
  emit(kDefaultStyle, sizeof(kDefaultStyle) - 1);
  for (size_t i = 0; text[i] != 0;) {
    if (StartsWith(text + i, kBlankLine)) {
      // A run of k line breaks is k - 1 "<br>"; the browser shows a single
      // line break as a blank, so the last break of the run writes nothing.
      i += 2;
      while (StartsWith(text + i, "\r\n")) {
        emit(kLineBreakTag, sizeof(kLineBreakTag) - 1);
        i += 2;
      }
      continue;
    }
    if (text[i] == ' ' && i > 0 && text[i - 1] == ' ') {
      emit(kNonBreakingSpace, sizeof(kNonBreakingSpace) - 1);
    } else {
      emit(text + i, 1);
    }
    ++i;
  }
}

// The output of HtmlToPlain: it never outgrows its input, and Put() refuses
// anything past the capacity all the same.
class PlainWriter {
 public:
  PlainWriter(char* out, size_t capacity) : out_(out), capacity_(capacity) {}
  void Put(const char* bytes, size_t count) {
    for (size_t k = 0; k < count && length_ < capacity_; ++k) out_[length_++] = bytes[k];
  }
  bool EndsWithBlank() const { return length_ > 0 && out_[length_ - 1] == ' '; }
  void Finish() { out_[length_] = 0; }

 private:
  char* out_;
  size_t capacity_;
  size_t length_ = 0;
};

// The length of the tag at text[0] == '<' with everything it hides: a style
// block up to and including its "</style>", any other tag up to and including
// its ">"; to the end of the text when the end is missing.
size_t SkippedTagLength(const char* text, size_t rest) {
  if (StartsWithNoCase(text, kStyleStartTag)) {
    const size_t startLength = sizeof(kStyleStartTag) - 1;
    const char* end = FindNoCase(text + startLength, kStyleEndTag);
    return end ? static_cast<size_t>(end - text) + sizeof(kStyleEndTag) - 1 : rest;
  }
  const char* close = std::strchr(text, '>');
  return close ? static_cast<size_t>(close - text) + 1 : rest;
}

}  // namespace

size_t ConvertedTextSize(size_t length) {
  if (length > (SIZE_MAX - kConvertedTextReserve) / kConvertedTextFactor) return 0;
  return length * kConvertedTextFactor + kConvertedTextReserve;
}

bool IsHtml(const char* text) {
  for (const char* p = text; *p != 0; ++p) {
    if (p[0] != '<' || p[1] != '/') continue;
    for (size_t k = 2; k <= kClosingTagReach && p[k] != 0; ++k) {
      if (p[k] == '>') return true;
    }
  }
  return false;
}

bool PlainToHtml(char* buffer, size_t capacity) {
  size_t needed = 1;  // the terminator
  EmitPlainAsHtml(buffer, [&needed](const char*, size_t count) { needed += count; });
  if (needed > capacity) return false;
  char* html = static_cast<char*>(plat::HeapAllocate(needed));
  if (html == nullptr) return false;
  size_t length = 0;
  EmitPlainAsHtml(buffer, [html, &length](const char* bytes, size_t count) {
    std::memcpy(html + length, bytes, count);
    length += count;
  });
  html[length] = 0;
  std::memcpy(buffer, html, needed);
  FreeMemory(html);
  return true;
}

char* HtmlToPlain(const char* text) {
  const size_t length = std::strlen(text);
  char* out = static_cast<char*>(plat::HeapAllocate(length + 1));
  if (out == nullptr) return nullptr;
  const bool html = IsHtml(text);
  PlainWriter plain(out, length);
  for (size_t i = 0; i < length;) {
    const char c = text[i];
    if (c == '<') {
      if (StartsWithNoCase(text + i, kParagraphEndTag)) {
        plain.Put(kBlankLine, sizeof(kBlankLine) - 1);
      } else if (StartsWithNoCase(text + i, kLineBreakTag)) {
        plain.Put("\r\n", 2);
      }
      i += SkippedTagLength(text + i, length - i);
      continue;
    }
    if (html && (c == '\r' || c == '\n')) {
      // In HTML a line break is white space like a blank.
      if (!plain.EndsWithBlank()) plain.Put(" ", 1);
      ++i;
      continue;
    }
    if (html && c == '&') {
      const size_t entity = EntityLength(text + i);
      if (entity != 0) {
        i += entity;
        continue;
      }
    }
    if (!(c == ' ' && plain.EndsWithBlank())) plain.Put(&c, 1);
    ++i;
  }
  plain.Finish();
  return out;
}

char* PanelPlainText(const char* text) {
  if (IsHtml(text)) return HtmlToPlain(text);
  const size_t length = std::strlen(text);
  const size_t size = ConvertedTextSize(length);
  char* copy = size != 0 ? static_cast<char*>(plat::HeapAllocate(size)) : nullptr;
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, length + 1);
  // Without memory for the conversion the copy stays plain, and its line
  // breaks are kept rather than turned into blanks.
  PlainToHtml(copy, size);
  char* plain = HtmlToPlain(copy);
  FreeMemory(copy);
  return plain;
}
