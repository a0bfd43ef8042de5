/*
 * Turns the parsers' moves into coded steps and prices them in bits. LengthSlot, DistanceSlot and
 * ShortSlot map a length offset or a distance to the slot of its table. SetMatchStep fills a
 * step's symbols and extra bits from those slots, and Frequencies::Count tallies the symbols a
 * step sends. Recent::Apply follows each move's effect on the recent distances. Prices keeps one
 * bit count per table symbol, from a fixed guess or from a block's code lengths, and Derive
 * precomputes the match costs from it, so Derive must run after every change to bits_.
 */
#include "tavpack/codec/lz_steps.h"

#include <algorithm>
#include <cstring>

using namespace lz;

namespace tavpack {

namespace {

// The length slot of every offset a match can have, looked up per step.
struct LengthSlots {
  uint8_t slot[kMaxMatch + 1];
  LengthSlots() {
    // Each offset gets the highest slot whose base is not above it, found by counting down from
    // the last slot.
    for (uint32_t offset = 0; offset <= kMaxMatch; ++offset) {
      int s = kLengthSymbols - 1;
      while (kLengthBase[s] > offset) --s;
      slot[offset] = static_cast<uint8_t>(s);
    }
  }
};
}  // namespace

int LengthSlot(uint32_t offset) {
  static const LengthSlots slots;
  // Offsets past kMaxMatch take the last slot.
  if (offset <= kMaxMatch) return slots.slot[offset];
  return kLengthSymbols - 1;
}

int DistanceSlot(uint32_t distance) {
  // Up to 18 bits of offset the slots go two per power of two (the second
  // one for the upper half); past that, evenly spaced slots of 16 and then
  // 18 bits.
  uint32_t x = distance - 1;
  // Distances 1 to 4 have one slot each: slot = distance - 1.
  if (x < 4) return static_cast<int>(x);
  if (x < kDistanceSlots.base[36]) {
    // top is the index of x's highest set bit, and the bit below it picks the half: x = 6 (binary
    // 110) gives top 2 and slot 2 * 2 + 1 = 5, while x = 4 and 5 share slot 4.
    int top = 31 - __builtin_clz(x);
    return 2 * top + static_cast<int>((x >> (top - 1)) & 1);
  }
  if (x < kDistanceSlots.base[48]) return 36 + static_cast<int>((x - kDistanceSlots.base[36]) >> 16);
  return 48 + static_cast<int>((x - kDistanceSlots.base[48]) >> 18);
}

int ShortSlot(uint32_t distance) {
  // Counts down from the last of the eight short slots to the highest one whose first distance,
  // kShortBase[slot] + 1, is not above distance.
  int slot = 7;
  while (kShortBase[slot] + 1u > distance) --slot;
  return slot;
}

Step MakeStep(const Move& move, uint8_t literal) {
  // The literal step first, so that every field a match kind does not set keeps kNoSymbol or zero.
  Step s = LiteralStep(literal);
  SetMatchStep(move, &s);
  return s;
}

void SetMatchStep(const Move& move, Step* step) {
  Step& s = *step;
  switch (move.kind) {
    case MoveKind::kLiteral:
      break;
    case MoveKind::kRepeat:
      // A repeat sends nothing after its main symbol.
      s.main = kSymbolRepeatMatch;
      break;
    case MoveKind::kOld: {
      s.main = static_cast<uint16_t>(kSymbolOldDistance + move.old);
      // Old-distance matches start at length 2: the slot takes length minus 2, and extra is what
      // lies above the slot's base.
      int slot = LengthSlot(move.length - 2u);
      s.lengthSymbol = static_cast<uint8_t>(slot);
      s.extraBits = kLengthBits[slot];
      s.extra = move.length - 2u - kLengthBase[slot];
      break;
    }
    case MoveKind::kShort: {
      int slot = ShortSlot(move.distance);
      s.main = static_cast<uint16_t>(kSymbolShortMatch + slot);
      s.extraBits = kShortBits[slot];
      s.extra = move.distance - 1 - kShortBase[slot];
      break;
    }
    case MoveKind::kLong: {
      // The decoder adds the distance's bonus back, so the coded length is smaller by it and
      // starts at 3.
      uint32_t coded = move.length - Bonus(move.distance);
      int slot = LengthSlot(coded - 3);
      s.main = static_cast<uint16_t>(kSymbolLongMatch + slot);
      s.extraBits = kLengthBits[slot];
      s.extra = coded - 3 - kLengthBase[slot];
      int dslot = DistanceSlot(move.distance);
      uint32_t extra = move.distance - 1 - kDistanceSlots.base[dslot];
      s.distanceSymbol = static_cast<uint8_t>(dslot);
      // Near slots send all their extra bits directly; far slots send all but the low 4, which go
      // through the low-distance table or its repeat, as LzBlockWriter chooses.
      if (dslot <= static_cast<int>(kLastDirectDistanceSlot)) {
        s.distanceBits = kDistanceSlots.bits[dslot];
        s.distanceExtra = extra;
      } else {
        s.distanceBits = static_cast<uint8_t>(kDistanceSlots.bits[dslot] - 4);
        s.distanceExtra = extra >> 4;
        s.low = static_cast<uint8_t>(extra & 15);
      }
      break;
    }
  }
}

void Recent::Apply(const Move& move) {
  switch (move.kind) {
    case MoveKind::kLiteral:
    case MoveKind::kRepeat:
      return;
    case MoveKind::kOld:
      // The chosen distance moves to the front: those before it shift back one place, those after
      // it stay.
      for (int i = move.old; i > 0; --i) old[i] = old[i - 1];
      break;
    case MoveKind::kShort:
    case MoveKind::kLong:
      // A new distance pushes the oldest one out.
      for (int i = kOldDistances - 1; i > 0; --i) old[i] = old[i - 1];
      break;
  }
  // Literals and repeats returned above, so only matches change the most recent distance and the
  // repeat length.
  old[0] = move.distance;
  repeatLength = move.length;
}

void Frequencies::Count(const Step& s) {
  ++f[kMainAt + s.main];
  if (s.lengthSymbol != kNoSymbol) ++f[kLengthAt + s.lengthSymbol];
  if (s.distanceSymbol != kNoSymbol) ++f[kDistanceAt + s.distanceSymbol];
  if (s.low != kNoSymbol) ++f[kLowAt + s.low];
}

Prices::Prices() {
  // Every symbol starts at 8 bits, then distance symbols get 6, low symbols 4, length symbols 3
  // plus one per four slots, and long-match main symbols 7 plus one per six slots.
  memset(bits_, 8, sizeof(bits_));
  for (int i = kDistanceAt; i < kLowAt; ++i) bits_[i] = 6;
  for (int i = kLowAt; i < kLengthAt; ++i) bits_[i] = 4;
  for (int i = kLengthAt; i < kTableLengths; ++i) bits_[i] = static_cast<uint8_t>(3 + (i - kLengthAt) / 4);
  for (int s = kSymbolLongMatch; s < kMainSymbols; ++s)
    bits_[kMainAt + s] = static_cast<uint8_t>(7 + (s - kSymbolLongMatch) / 6);
  Derive();
}

void Prices::Set(const uint8_t* lengths) {
  // An unused symbol is priced a little above the longest code of its table.
  const int at[4] = {kMainAt, kDistanceAt, kLowAt, kLengthAt};
  const int end[4] = {kDistanceAt, kLowAt, kLengthAt, kTableLengths};
  for (int t = 0; t < 4; ++t) {
    uint8_t longest = 0;
    for (int i = at[t]; i < end[t]; ++i) longest = std::max(longest, lengths[i]);
    // A table whose longest code is 12 bits prices its unused symbols at 14, never above 15; a
    // table with no codes takes 9 bits (main) or 6.
    uint8_t unused = static_cast<uint8_t>(std::min(longest + 2, 15));
    if (longest == 0) unused = t == 0 ? 9 : 6;
    for (int i = at[t]; i < end[t]; ++i) bits_[i] = lengths[i] != 0 ? lengths[i] : unused;
  }
  // A byte that was not seen is not dear enough to be worth a poor match:
  // data of another kind (random bytes after text) must still go as literals.
  for (int b = 0; b < 256; ++b)
    if (lengths[kMainAt + b] == 0) bits_[kMainAt + b] = std::min<uint8_t>(bits_[kMainAt + b], 10);
  Derive();
}

void Prices::Derive() {
  for (uint32_t length = 0; length <= kMaxMatch; ++length) {
    uint32_t old = 0;
    // Lengths below 2 cost only the main symbol of the recent distance.
    if (length >= 2) {
      int slot = LengthSlot(length - 2);
      old = bits_[kLengthAt + slot] + kLengthBits[slot];
    }
    for (int k = 0; k < kOldDistances; ++k)
      old_[k][length] = bits_[kMainAt + kSymbolOldDistance + k] + old;
  }
  for (uint32_t length = 0; length <= kMaxLongCoded; ++length) {
    uint32_t coded = 0;
    // long_ is indexed by coded length, bonus already taken off; entries below 3 stay 0.
    if (length >= 3) {
      int slot = LengthSlot(length - 3);
      coded = bits_[kMainAt + kSymbolLongMatch + slot] + kLengthBits[slot];
    }
    long_[length] = coded;
  }
  short_[0] = 0;
  for (uint32_t d = 1; d <= kMaxShortDistance; ++d) {
    int slot = ShortSlot(d);
    short_[d] = bits_[kMainAt + kSymbolShortMatch + slot] + kShortBits[slot];
  }
}

uint32_t Prices::Distance(uint32_t distance) const {
  int slot = DistanceSlot(distance);
  uint32_t bits = bits_[kDistanceAt + slot] + kDistanceSlots.bits[slot];
  // Far slots send 4 fewer direct bits; the code of the low 4 bits takes their place.
  if (slot > static_cast<int>(kLastDirectDistanceSlot)) {
    uint32_t low = (distance - 1 - kDistanceSlots.base[slot]) & 15;
    bits += bits_[kLowAt + low] - 4u;
  }
  return bits;
}

}  // namespace tavpack
