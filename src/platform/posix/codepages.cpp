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

// ---- Case-insensitive comparison ---------------------------------------------
//
// A small linguistic collation over Windows-1252 in the manner of the system's
// string sort: symbols sort before digits, digits before letters; a letter
// sorts by its base letter first and by its accent only when the base letters
// of both texts agree; case never counts. "ß", "æ", "œ" and "þ" sort as the
// two letters they stand for, and the soft hyphen is ignored.

// Primary weights by class; within a class by rank.
constexpr uint16_t kSymbolWeight = 0x0100;
constexpr uint16_t kDigitWeight = 0x0400;  // + 2 * digit; fractions between 0 and 1
constexpr uint16_t kLetterWeight = 0x0500;  // + 2 * (letter - 'A'); odd: letters after one
constexpr unsigned char kSoftHyphen = 0xAD;

// Secondary weights, in the order the system sorts accented forms of a letter.
enum Accent : uint8_t {
  kNoAccent, kOrdinal, kAcute, kGrave, kCircumflex, kDiaeresis, kTilde, kRing, kCedilla,
  kStroke, kCaron, kHook, kSuperscript
};

// Every byte that is neither letter nor digit, in the order the system sorts
// them (control codes and dashes first, then blanks, punctuation, currency,
// mathematical signs and the rest); 0x88 sorts equal to "^".
constexpr unsigned char kSymbolOrder[] = {
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14,
    0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x7F, 0x27, 0x2D, 0x96,
    0x97, 0x20, 0xA0, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x28,
    0x29, 0x2A, 0x2C, 0x2E, 0x2F, 0x3A, 0x3B, 0x3F, 0x40, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60,
    0x7B, 0x7C, 0x7D, 0x7E, 0xA1, 0xA6, 0xA8, 0xAF, 0xB4, 0xB8, 0xBF, 0x98, 0x91, 0x92, 0x82,
    0x93, 0x94, 0x84, 0x8B, 0x9B, 0xA2, 0xA3, 0xA4, 0xA5, 0x80, 0x2B, 0x3C, 0x3D, 0x3E, 0xB1,
    0xAB, 0xBB, 0xD7, 0xF7, 0xA7, 0xA9, 0xAC, 0xAE, 0xB0, 0xB5, 0xB6, 0xB7, 0x85, 0x86, 0x87,
    0x95, 0x89, 0x81, 0x8D, 0x8F, 0x90, 0x9D,
};

struct SymbolRanks {
  uint8_t rank[256];  // 1-based; 0 for letters, digits and the soft hyphen
};

constexpr SymbolRanks MakeSymbolRanks() {
  SymbolRanks ranks{};
  for (size_t i = 0; i < sizeof(kSymbolOrder); ++i) {
    ranks.rank[kSymbolOrder[i]] = static_cast<uint8_t>(i + 1);
  }
  ranks.rank[0x88] = ranks.rank[0x5E];
  return ranks;
}

constexpr SymbolRanks kSymbolRanks = MakeSymbolRanks();
static_assert(sizeof(kSymbolOrder) < 256, "ranks fit a byte");

struct CollationElement {
  uint16_t primary;
  uint8_t secondary;
};

// Letters after "T" with no base letter of their own: the trade mark sign.
constexpr char kAfterT = 'T' | 0x80;

struct LatinLetter {
  char base;       // upper-case ASCII letter or kAfterT; 0: not a letter
  char expansion;  // second letter for ligatures, else 0
  uint8_t accent;
};

// Bytes 0xC0 to 0xDF; 0xE0 to 0xFF are their lower-case forms (but for 0xF7
// and 0xFF, handled apart).
constexpr LatinLetter kLatin1Letters[32] = {
    {'A', 0, kGrave},     {'A', 0, kAcute},     {'A', 0, kCircumflex}, {'A', 0, kTilde},
    {'A', 0, kDiaeresis}, {'A', 0, kRing},      {'A', 'E', kNoAccent}, {'C', 0, kCedilla},
    {'E', 0, kGrave},     {'E', 0, kAcute},     {'E', 0, kCircumflex}, {'E', 0, kDiaeresis},
    {'I', 0, kGrave},     {'I', 0, kAcute},     {'I', 0, kCircumflex}, {'I', 0, kDiaeresis},
    {'D', 0, kStroke},    {'N', 0, kTilde},     {'O', 0, kGrave},      {'O', 0, kAcute},
    {'O', 0, kCircumflex}, {'O', 0, kTilde},    {'O', 0, kDiaeresis},  {0, 0, kNoAccent},
    {'O', 0, kStroke},    {'U', 0, kGrave},     {'U', 0, kAcute},      {'U', 0, kCircumflex},
    {'U', 0, kDiaeresis}, {'Y', 0, kAcute},     {'T', 'H', kNoAccent}, {'S', 'S', kNoAccent},
};

LatinLetter LetterOf(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return {static_cast<char>(c), 0, kNoAccent};
  if (c >= 'a' && c <= 'z') return {static_cast<char>(c - 0x20), 0, kNoAccent};
  switch (c) {
    case 0x83: return {'F', 0, kHook};
    case 0x8A: case 0x9A: return {'S', 0, kCaron};
    case 0x8C: case 0x9C: return {'O', 'E', kNoAccent};
    case 0x8E: case 0x9E: return {'Z', 0, kCaron};
    case 0x99: return {kAfterT, 0, kNoAccent};
    case 0x9F: case 0xFF: return {'Y', 0, kDiaeresis};
    case 0xAA: return {'A', 0, kOrdinal};
    case 0xBA: return {'O', 0, kOrdinal};
    default: break;
  }
  if (c >= 0xC0 && c != 0xD7 && c != 0xF7) return kLatin1Letters[(c - 0xC0) & 0x1F];
  return {0, 0, kNoAccent};
}

uint16_t LetterWeight(char base) {
  if (base == kAfterT) return static_cast<uint16_t>(kLetterWeight + 2 * ('T' - 'A') + 1);
  return static_cast<uint16_t>(kLetterWeight + 2 * (base - 'A'));
}

// The collation elements of one byte (none, one or two); returns their count.
int CollationOf(unsigned char c, CollationElement out[2]) {
  if (c == kSoftHyphen) return 0;
  if (kSymbolRanks.rank[c] != 0) {
    out[0] = {static_cast<uint16_t>(kSymbolWeight + kSymbolRanks.rank[c]), kNoAccent};
    return 1;
  }
  if (c >= '0' && c <= '9') {
    out[0] = {static_cast<uint16_t>(kDigitWeight + 2 * (c - '0')), kNoAccent};
    return 1;
  }
  const unsigned char superscriptDigit = c == 0xB9 ? 1 : c == 0xB2 ? 2 : c == 0xB3 ? 3 : 0;
  if (superscriptDigit != 0) {
    out[0] = {static_cast<uint16_t>(kDigitWeight + 2 * superscriptDigit), kSuperscript};
    return 1;
  }
  if (c >= 0xBC && c <= 0xBE) {  // one quarter, one half, three quarters
    out[0] = {static_cast<uint16_t>(kDigitWeight + 1), static_cast<uint8_t>(c - 0xBC)};
    return 1;
  }
  const LatinLetter letter = LetterOf(c);
  out[0] = {LetterWeight(letter.base), letter.accent};
  if (letter.expansion == 0) return 1;
  out[1] = {LetterWeight(letter.expansion), kNoAccent};
  return 2;
}

// Walks the collation elements of a counted text.
class CollationCursor {
 public:
  CollationCursor(const unsigned char* text, int length) : text_(text), length_(length) {}
  bool Next(CollationElement* out) {
    while (pending_ == count_) {
      if (position_ >= length_) return false;
      count_ = CollationOf(text_[position_++], elements_);
      pending_ = 0;
    }
    *out = elements_[pending_++];
    return true;
  }

 private:
  const unsigned char* text_;
  int length_;
  int position_ = 0;
  CollationElement elements_[2] = {};
  int count_ = 0;
  int pending_ = 0;
};

// -1, 0 or 1 at one level (primary when usePrimary, else secondary).
int CompareLevel(const unsigned char* a, int aLength, const unsigned char* b, int bLength,
                 bool usePrimary) {
  CollationCursor ca(a, aLength), cb(b, bLength);
  for (;;) {
    CollationElement ea, eb;
    const bool hasA = ca.Next(&ea);
    const bool hasB = cb.Next(&eb);
    if (!hasA || !hasB) return hasA ? 1 : hasB ? -1 : 0;
    const int wa = usePrimary ? ea.primary : ea.secondary;
    const int wb = usePrimary ? eb.primary : eb.secondary;
    if (wa != wb) return wa < wb ? -1 : 1;
  }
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

int CompareNoCaseRaw(const char* a, int aLength, const char* b, int bLength) {
  if (a == nullptr || b == nullptr || aLength < -1 || bLength < -1) return 0;
  if (aLength == -1) aLength = static_cast<int>(std::strlen(a));
  if (bLength == -1) bLength = static_cast<int>(std::strlen(b));
  const unsigned char* ua = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* ub = reinterpret_cast<const unsigned char*>(b);
  int result = CompareLevel(ua, aLength, ub, bLength, true);
  if (result == 0) result = CompareLevel(ua, aLength, ub, bLength, false);
  return result + 2;
}

uint32_t AnsiMaxCharSize() {
  return 1;
}

bool IsAnsiLeadByte(unsigned char) {
  return false;
}

}  // namespace plat
