// The vocabulary the LZ encoder's parsers share: a move (literal or one of
// the match kinds), the coded step it becomes, the recent distances the
// decoder keeps, and the price in bits of every move under one set of code
// lengths.
#pragma once

#include <cstddef>
#include <cstdint>

#include "unpack/lz_format.h"

namespace tavpack {

constexpr uint8_t kNoSymbol = 0xFF;

// Where each table's lengths start among the 404 a block header sends.
constexpr int kMainAt = 0;
constexpr int kDistanceAt = lz::kMainSymbols;
constexpr int kLowAt = kDistanceAt + lz::kDistanceSymbols;
constexpr int kLengthAt = kLowAt + lz::kLowDistanceSymbols;

// Longest match every kind of match can carry.
constexpr uint32_t kMaxMatch = lz::kMaxOldDistanceMatch;
// A long match codes one byte more, and the decoder adds the distance's
// bonus to that.
constexpr uint32_t kMaxLongCoded = lz::kMaxLongMatch - 2;
constexpr uint32_t kMaxDistance = lz::kWindowSize - 1;
// Short matches reach this far back.
constexpr uint32_t kMaxShortDistance = 256;

int LengthSlot(uint32_t offset);  // offset = length minus the kind's minimum
int DistanceSlot(uint32_t distance);
int ShortSlot(uint32_t distance);  // distance 1 to kMaxShortDistance
// Extra length the decoder adds to a long match at this distance.
constexpr uint32_t Bonus(uint32_t distance) {
  return (distance >= lz::kBonusDistance1 ? 1 : 0) + (distance >= lz::kBonusDistance2 ? 1 : 0);
}
// Shortest long match at this distance: the coded length is at least 3.
inline uint32_t MinLongLength(uint32_t distance) { return 3 + Bonus(distance); }
// Longest long match at this distance: 258 bytes near, 260 past the second
// bonus distance (lz::kMaxLongMatch, the longest step of the format).
constexpr uint32_t MaxLongLength(uint32_t distance) { return kMaxLongCoded + Bonus(distance); }

// Where no match of kUsefulLength or more turned up for kBarrenRun positions
// (noise, sampled sound, packed data), deep searches mostly cost time: the
// parsers search BarrenDepth deep until such a match turns up.
constexpr size_t kBarrenRun = 32;
constexpr uint32_t kUsefulLength = 6;
inline int BarrenDepth(int depth) { return depth / 8 > 4 ? depth / 8 : 4; }
// Positions the lazy and greedy parsers leave unsearched (sent as literals)
// after a search that found nothing, when no match at all was taken for
// `barren` positions: none for the first kSkipRun, then more the longer the
// stretch lasts, at most kMaxSkip, so that a match after a long stretch of
// noise still loses at most a few dozen of its bytes.
constexpr size_t kSkipRun = 64;
constexpr size_t kMaxSkip = 31;
inline size_t SkipAfterMiss(size_t barren) {
  if (barren < kSkipRun) return 0;
  size_t skip = (barren - kSkipRun) >> 5;
  return skip < kMaxSkip ? skip : kMaxSkip;
}

enum class MoveKind : uint8_t { kLiteral, kRepeat, kOld, kShort, kLong };

struct Move {
  MoveKind kind = MoveKind::kLiteral;
  uint8_t old = 0;  // kOld: which recent distance
  uint16_t length = 1;
  uint32_t distance = 0;
};

// One coded step: its main symbol and what follows it.
struct Step {
  uint16_t main;
  uint8_t lengthSymbol;  // old-distance matches: the length table's symbol
  uint8_t extraBits;     // length bits, or the short match's distance bits
  uint32_t extra;
  uint8_t distanceSymbol;  // long matches
  uint8_t distanceBits;    // bits sent directly (above the low 4 for far slots)
  uint8_t low;             // far slots: the low 4 bits
  uint32_t distanceExtra;
};

// The step of a literal: most steps, so made without a call.
inline Step LiteralStep(uint8_t literal) {
  return {literal, kNoSymbol, 0, 0, kNoSymbol, 0, kNoSymbol, 0};
}
// literal: the byte, used only for a literal move.
Step MakeStep(const Move& move, uint8_t literal);
// The same into *step, which already holds the literal step of the byte:
// written in place, field by field, the step is never copied whole right
// after its fields were stored (a load that would wait for those stores).
void SetMatchStep(const Move& move, Step* step);

// The four recent distances and the last match's length, updated by each
// move as the decoder updates them. The last match's distance is always the
// most recent distance.
struct Recent {
  uint32_t old[lz::kOldDistances] = {};
  uint32_t repeatLength = 0;
  void Apply(const Move& move);
};

// Symbol frequencies of the four data tables, in block header order.
struct Frequencies {
  uint32_t f[lz::kTableLengths] = {};
  void Add(const Frequencies& other) {
    for (int i = 0; i < lz::kTableLengths; ++i) f[i] += other.f[i];
  }
  void Count(const Step& s);
};

// Bits each move costs under one set of code lengths. A symbol without a
// code is priced as a rare one, so that parsing can still choose it (the
// next tables then give it a code).
class Prices {
 public:
  Prices();  // a guess for data nothing is known of
  void Set(const uint8_t* lengths);

  uint32_t Literal(uint8_t byte) const { return bits_[kMainAt + byte]; }
  uint32_t Repeat() const { return bits_[kMainAt + lz::kSymbolRepeatMatch]; }
  uint32_t Old(int k, uint32_t length) const { return old_[k][length]; }
  uint32_t Short(uint32_t distance) const { return short_[distance]; }
  // A long match of this length at a distance whose price Distance gave.
  uint32_t LongLength(uint32_t codedLength) const { return long_[codedLength]; }
  uint32_t Distance(uint32_t distance) const;
  uint32_t Long(uint32_t length, uint32_t distance) const {
    return LongLength(length - Bonus(distance)) + Distance(distance);
  }
  // Inline: a move its caller builds field by field then stays in registers.
  uint32_t Of(const Move& move, uint8_t literal) const {
    switch (move.kind) {
      case MoveKind::kLiteral:
        return Literal(literal);
      case MoveKind::kRepeat:
        return Repeat();
      case MoveKind::kOld:
        return Old(move.old, move.length);
      case MoveKind::kShort:
        return Short(move.distance);
      case MoveKind::kLong:
        return Long(move.length, move.distance);
    }
    return 0;
  }

 private:
  void Derive();

  uint8_t bits_[lz::kTableLengths];
  uint32_t old_[lz::kOldDistances][kMaxMatch + 1];
  uint32_t long_[kMaxLongCoded + 1];
  uint32_t short_[kMaxShortDistance + 1];
};

}  // namespace tavpack
