/*
 * Converts text between UTF-16 and UTF-8. The UTF-16 to UTF-8 direction accepts any sequence of
 * units and cannot fail. The UTF-8 to UTF-16 direction checks every sequence and stops at the
 * first one it refuses.
 */
#include "tavpack/utf8.h"

namespace tavpack {

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  // Each unit takes at most 3 bytes, since a pair of units gives 4 bytes, so this reserve covers
  // the whole result.
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // A high unit followed by a low one joins into one code point. For example, 0xD800 0xDC00
      // gives 0x10000, and i skips the low unit.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool Utf8ToUtf16(const uint8_t* p, size_t size, std::u16string* out) {
  static const uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
  out->clear();
  size_t i = 0;
  while (i < size) {
    uint32_t lead = p[i];
    uint32_t c;
    size_t extra;
    if (lead < 0x80) {
      c = lead;
      extra = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      c = lead & 0x1F;
      extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      c = lead & 0x0F;
      extra = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      c = lead & 0x07;
      extra = 3;
    } else {
      return false;
    }
    // A lead byte needs extra following bytes. For example, with extra 2 at i = size - 2, only one
    // byte remains.
    if (extra > 0 && i + extra >= size) return false;  // cut off at the end
    for (size_t k = 1; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      c = (c << 6) | (p[i + k] & 0x3F);
    }
    // kMinimum refuses overlong forms. For example, E0 80 80 decodes to 0 and is refused because 0
    // is below 0x800. On false, out keeps the units decoded before the refused sequence.
    if (c < kMinimum[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    if (c >= 0x10000) {
      // Above 0xFFFF the value splits into a pair. For example, 0x1F600 gives 0xD800 + 0x3D =
      // 0xD83D and 0xDC00 + 0x200 = 0xDE00.
      out->push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(c));
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace tavpack
