// Case-insensitive comparison on POSIX: a small linguistic collation over
// Windows-1252 in the manner of the system's string sort (user default
// locale, NORM_IGNORECASE | SORT_STRINGSORT): symbols sort before digits,
// digits before letters; a letter sorts by its base letter first and by its
// accent only when the base letters of both texts agree; case never counts.
// "ß", "æ", "œ" and "þ" sort as the two letters they stand for, and the soft
// hyphen is ignored.
#include <cstring>

#include "platform/platform.h"

namespace plat {
namespace {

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
constexpr char kAfterT = 1;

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

}  // namespace plat
