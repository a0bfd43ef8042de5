// Code pages on POSIX: ANSI is Windows-1252, OEM is 437, both single-byte,
// plus UTF-8 (65001). Conversions behave as the Windows calls do with flags 0
// and no default character: a UTF-16 unit the target code page lacks becomes
// "?", invalid UTF-8 becomes U+FFFD, and an unpaired surrogate written as UTF-8
// becomes U+FFFD too. OEM and ANSI bytes convert into each other directly,
// with the system's look-alikes for what the other side lacks.
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/codepage_tables.h"

namespace plat {
namespace {

constexpr uint32_t kCodePage1252 = 1252;
constexpr uint32_t kCodePage437 = 437;
constexpr wchar16 kReplacementChar = 0xFFFD;
constexpr char kDefaultChar = '?';

// The upper half of a single-byte code page, or null for UTF-8 and for the
// code pages this side does not have.
const wchar16* UpperHalfOf(uint32_t codePage) {
  if (codePage == kCodePageAnsi || codePage == kCodePage1252) return kWindows1252Upper;
  if (codePage == kCodePageOem || codePage == kCodePage437) return kCodePage437Upper;
  return nullptr;
}

bool IsKnownCodePage(uint32_t codePage) {
  return UpperHalfOf(codePage) != nullptr || codePage == kCodePageUtf8;
}

wchar16 ByteToUnit(const wchar16* upper, unsigned char c) {
  return c < 0x80 ? wchar16(c) : upper[c - 0x80];
}

// False when the code page has no byte for the unit.
bool UnitToByte(const wchar16* upper, wchar16 unit, unsigned char* out) {
  if (unit < 0x80) {
    *out = static_cast<unsigned char>(unit);
    return true;
  }
  for (int i = 0; i < 128; ++i) {
    if (upper[i] == unit) {
      *out = static_cast<unsigned char>(0x80 + i);
      return true;
    }
  }
  return false;
}

unsigned char UnitToByteOrDefault(const wchar16* upper, wchar16 unit) {
  unsigned char c;
  return UnitToByte(upper, unit, &c) ? c : static_cast<unsigned char>(kDefaultChar);
}

// Decodes one UTF-8 character at s[0..n) into at most two units; returns the
// bytes consumed (at least 1). An ill-formed sequence gives one U+FFFD for its
// longest valid beginning, as the Unicode standard recommends.
int DecodeUtf8Char(const unsigned char* s, int n, wchar16 units[2], int* unitCount) {
  const unsigned char lead = s[0];
  *unitCount = 1;
  if (lead < 0x80) {
    units[0] = lead;
    return 1;
  }
  int length;
  uint32_t value;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    units[0] = kReplacementChar;
    return 1;
  }
  int used = 1;
  for (; used < length; ++used) {
    if (used >= n) break;
    const unsigned char c = s[used];
    const unsigned char lo = used == 1 ? low : 0x80;
    const unsigned char hi = used == 1 ? high : 0xBF;
    if (c < lo || c > hi) break;
    value = (value << 6) | (c & 0x3F);
  }
  if (used < length) {
    units[0] = kReplacementChar;
    return used;
  }
  if (value >= 0x10000) {
    value -= 0x10000;
    units[0] = static_cast<wchar16>(0xD800 + (value >> 10));
    units[1] = static_cast<wchar16>(0xDC00 + (value & 0x3FF));
    *unitCount = 2;
  } else {
    units[0] = static_cast<wchar16>(value);
  }
  return length;
}

// Encodes the character starting at s[0..n) as UTF-8 into bytes; returns the
// units consumed and sets *byteCount.
int EncodeUtf8Char(const wchar16* s, int n, unsigned char bytes[4], int* byteCount) {
  uint32_t value = s[0];
  int consumed = 1;
  if (value >= 0xD800 && value <= 0xDBFF && n > 1 && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
    value = 0x10000 + ((value - 0xD800) << 10) + (s[1] - 0xDC00);
    consumed = 2;
  } else if (value >= 0xD800 && value <= 0xDFFF) {
    value = kReplacementChar;
  }
  if (value < 0x80) {
    bytes[0] = static_cast<unsigned char>(value);
    *byteCount = 1;
  } else if (value < 0x800) {
    bytes[0] = static_cast<unsigned char>(0xC0 | (value >> 6));
    bytes[1] = static_cast<unsigned char>(0x80 | (value & 0x3F));
    *byteCount = 2;
  } else if (value < 0x10000) {
    bytes[0] = static_cast<unsigned char>(0xE0 | (value >> 12));
    bytes[1] = static_cast<unsigned char>(0x80 | ((value >> 6) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | (value & 0x3F));
    *byteCount = 3;
  } else {
    bytes[0] = static_cast<unsigned char>(0xF0 | (value >> 18));
    bytes[1] = static_cast<unsigned char>(0x80 | ((value >> 12) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | ((value >> 6) & 0x3F));
    bytes[3] = static_cast<unsigned char>(0x80 | (value & 0x3F));
    *byteCount = 4;
  }
  return consumed;
}

void ConvertBytes(const unsigned char* upper, const char* source, char* out, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(source[i]);
    out[i] = static_cast<char>(c < 0x80 ? c : upper[c - 0x80]);
  }
}

int WideLengthWithTerminator(const wchar16* s) {
  int n = 0;
  while (s[n] != 0) ++n;
  return n + 1;
}

}  // namespace

int MultiByteToWide(uint32_t codePage, const char* source, int sourceLength, wchar16* out,
                    int outCapacity) {
  if (source == nullptr || sourceLength == 0 || sourceLength < -1 || outCapacity < 0 ||
      !IsKnownCodePage(codePage)) {
    return 0;
  }
  const int n = sourceLength == -1 ? static_cast<int>(std::strlen(source)) + 1 : sourceLength;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(source);
  const bool countOnly = out == nullptr || outCapacity == 0;
  const wchar16* upper = UpperHalfOf(codePage);
  if (upper != nullptr) {
    if (countOnly) return n;
    if (outCapacity < n) return 0;
    for (int i = 0; i < n; ++i) out[i] = ByteToUnit(upper, s[i]);
    return n;
  }
  int written = 0;
  for (int i = 0; i < n;) {
    wchar16 units[2];
    int unitCount;
    i += DecodeUtf8Char(s + i, n - i, units, &unitCount);
    if (!countOnly) {
      if (written + unitCount > outCapacity) return 0;
      for (int k = 0; k < unitCount; ++k) out[written + k] = units[k];
    }
    written += unitCount;
  }
  return written;
}

int WideToMultiByte(uint32_t codePage, const wchar16* source, int sourceLength, char* out,
                    int outCapacity) {
  if (source == nullptr || sourceLength == 0 || sourceLength < -1 || outCapacity < 0 ||
      !IsKnownCodePage(codePage)) {
    return 0;
  }
  const int n = sourceLength == -1 ? WideLengthWithTerminator(source) : sourceLength;
  const bool countOnly = out == nullptr || outCapacity == 0;
  const wchar16* upper = UpperHalfOf(codePage);
  if (upper != nullptr) {
    if (countOnly) return n;
    if (outCapacity < n) return 0;
    for (int i = 0; i < n; ++i) out[i] = static_cast<char>(UnitToByteOrDefault(upper, source[i]));
    return n;
  }
  int written = 0;
  for (int i = 0; i < n;) {
    unsigned char bytes[4];
    int byteCount;
    i += EncodeUtf8Char(source + i, n - i, bytes, &byteCount);
    if (!countOnly) {
      if (written + byteCount > outCapacity) return 0;
      std::memcpy(out + written, bytes, static_cast<size_t>(byteCount));
    }
    written += byteCount;
  }
  return written;
}

void OemToAnsiBytes(const char* source, char* out, uint32_t length) {
  ConvertBytes(kOemToAnsiUpper, source, out, length);
}

void AnsiToOemBytes(const char* source, char* out, uint32_t length) {
  ConvertBytes(kAnsiToOemUpper, source, out, length);
}

unsigned char UpperAnsiChar(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return c;       // also sharp s and micro: no upper case in this code page
  }
}

uint32_t AnsiMaxCharSize() {
  return 1;
}

bool IsAnsiLeadByte(unsigned char) {
  return false;
}

}  // namespace plat
