/*
 * Turns a comment file's raw bytes into the payload stored in the archive. PrepareComment picks
 * the encoding from a byte-order mark or the content. DecodeUtf16 or Utf8ToUtf16 turns Unicode
 * text into UTF-16. FromUnicode then chooses ANSI bytes or UTF-16LE by converting to the ANSI code
 * page and back.
 */
#include "tavpack/format/comment_text.h"

#include <algorithm>

#include "platform/platform.h"
#include "tavpack/utf8.h"

namespace tavpack {

namespace {

bool StartsWith(const std::vector<uint8_t>& bytes, std::initializer_list<uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

std::u16string DecodeUtf16(const uint8_t* p, size_t size, bool bigEndian) {
  std::u16string out;
  // A trailing odd byte is dropped; for little-endian input, bytes 41 00 give unit 0x0041.
  for (size_t i = 0; i + 1 < size; i += 2) {
    out.push_back(
        static_cast<char16_t>(bigEndian ? (p[i] << 8) | p[i + 1] : p[i] | (p[i + 1] << 8)));
  }
  return out;
}

CommentPayload FromUnicode(const std::u16string& text) {
  CommentPayload out;
  // Empty text gives an empty payload with utf16 false, with no conversion tried.
  if (text.empty()) return out;
  // Four bytes per unit cover every ANSI code page.
  std::vector<char> ansi(text.size() * 4 + 4);
  int written =
      plat::WideToMultiByte(plat::kCodePageAnsi, text.data(), static_cast<int>(text.size()),
                            ansi.data(), static_cast<int>(ansi.size()));
  if (written > 0) {
    std::vector<wchar16> back(text.size() + 1);
    int units = plat::MultiByteToWide(plat::kCodePageAnsi, ansi.data(), written, back.data(),
                                      static_cast<int>(back.size()));
    // The ANSI form is kept only when converting it back gives exactly the same units; otherwise
    // the text is stored as UTF-16LE, low byte first.
    if (static_cast<size_t>(units) == text.size() &&
        std::equal(text.begin(), text.end(), back.begin())) {
      out.bytes.assign(ansi.begin(), ansi.begin() + written);
      return out;
    }
  }
  out.utf16 = true;
  for (char16_t unit : text) {
    out.bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    out.bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return out;
}

}  // namespace

CommentPayload PrepareComment(const std::vector<uint8_t>& file) {
  const uint8_t* p = file.data();
  if (StartsWith(file, {0xFF, 0xFE}))
    return FromUnicode(DecodeUtf16(p + 2, file.size() - 2, false));
  if (StartsWith(file, {0xFE, 0xFF})) return FromUnicode(DecodeUtf16(p + 2, file.size() - 2, true));
  bool utf8Mark = StartsWith(file, {0xEF, 0xBB, 0xBF});
  size_t skip = utf8Mark ? 3 : 0;
  std::u16string text;
  // A UTF-8 mark's bytes are 0x80 or above, so a marked file is never plain ASCII; it takes the
  // Unicode path, where the mark is skipped.
  bool plainAscii = std::all_of(file.begin(), file.end(), [](uint8_t b) { return b < 0x80; });
  if (!plainAscii && Utf8ToUtf16(p + skip, file.size() - skip, &text)) return FromUnicode(text);
  CommentPayload out;
  out.bytes.assign(file.begin() + skip, file.end());
  return out;
}

}  // namespace tavpack
