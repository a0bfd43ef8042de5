// The fixed tables of the method-29 LZ format: alphabets, main symbols,
// length and distance slots, window size. Shared by the decoder and by
// tavpack's encoder.
#pragma once

#include "util/types.h"

namespace lz {

constexpr uint32_t kWindowSize = 0x400000;  // 4 MB
constexpr uint32_t kWindowMask = kWindowSize - 1;
static_assert((kWindowSize & kWindowMask) == 0, "window positions wrap with a mask");

// Alphabets of the five tables, and the code lengths sent per block.
constexpr int kMainSymbols = 299;
constexpr int kDistanceSymbols = 60;
constexpr int kLowDistanceSymbols = 17;
constexpr int kLengthSymbols = 28;
constexpr int kCodeLengthSymbols = 20;
constexpr int kTableLengths =
    kMainSymbols + kDistanceSymbols + kLowDistanceSymbols + kLengthSymbols;
static_assert(kTableLengths == 404, "one length per symbol of the four data tables");

// Main symbols.
constexpr uint32_t kSymbolEndOfBlock = 256;
constexpr uint32_t kSymbolFilter = 257;
constexpr uint32_t kSymbolRepeatMatch = 258;
constexpr uint32_t kSymbolOldDistance = 259;  // 259..262: the four old distances
constexpr uint32_t kSymbolShortMatch = 263;   // 263..270: length 2, short distances
constexpr uint32_t kSymbolLongMatch = 271;    // 271..298: length slots
constexpr int kOldDistances = 4;
static_assert(kSymbolOldDistance + kOldDistances == kSymbolShortMatch, "symbol ranges adjoin");
static_assert(kSymbolShortMatch + 8 == kSymbolLongMatch, "symbol ranges adjoin");
static_assert(kSymbolLongMatch + kLengthSymbols == kMainSymbols, "one long symbol per length slot");

// The low-distance symbol that repeats the previous low bits.
constexpr uint32_t kLowDistanceRepeat = 16;
constexpr uint32_t kLowDistanceRepeatCount = 15;
// Distance slots above this one take their low 4 bits from the low table.
constexpr uint32_t kLastDirectDistanceSlot = 9;
// Long matches at these distances are one, and then two, bytes longer.
constexpr uint32_t kBonusDistance1 = 0x2000;
constexpr uint32_t kBonusDistance2 = 0x40000;

// Length slots: bits = max(0, slot / 4 - 1); each base is the previous base
// plus 2 to the previous slot's bits.
constexpr uint8_t kLengthBits[kLengthSymbols] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                                 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
constexpr uint8_t kLengthBase[kLengthSymbols] = {0,  1,  2,  3,   4,   5,   6,   7,  8,  10,
                                                 12, 14, 16, 20,  24,  28,  32,  40, 48, 56,
                                                 64, 80, 96, 112, 128, 160, 192, 224};

// Short matches: length 2, distance ShortBase + 1 + ShortBits extra bits.
constexpr uint8_t kShortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
constexpr uint8_t kShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

// Distance slots: 0 extra bits (4 slots), 1 to 15 bits (2 slots each), 16
// bits (14 slots), 18 bits (12 slots); each base is the sum of 2 to the bits
// of all slots before it.
struct DistanceSlots {
  uint32_t base[kDistanceSymbols];
  uint8_t bits[kDistanceSymbols];
};
constexpr DistanceSlots MakeDistanceSlots() {
  DistanceSlots slots = {};
  int slot = 0;
  auto add = [&slots, &slot](int count, int bits) {
    for (int i = 0; i < count; ++i, ++slot) {
      slots.bits[slot] = static_cast<uint8_t>(bits);
      slots.base[slot] = slot == 0 ? 0 : slots.base[slot - 1] + (1u << slots.bits[slot - 1]);
    }
  };
  add(4, 0);
  for (int bits = 1; bits <= 15; ++bits) add(2, bits);
  add(14, 16);
  add(12, 18);
  return slots;
}
constexpr DistanceSlots kDistanceSlots = MakeDistanceSlots();

constexpr bool LengthSlotsFollowTheRule() {
  for (int slot = 0; slot < kLengthSymbols; ++slot) {
    int bits = slot / 4 - 1 > 0 ? slot / 4 - 1 : 0;
    if (kLengthBits[slot] != bits) return false;
    if (slot > 0 && kLengthBase[slot] != kLengthBase[slot - 1] + (1 << kLengthBits[slot - 1])) {
      return false;
    }
  }
  return true;
}
static_assert(LengthSlotsFollowTheRule(), "length slot table");
static_assert(kDistanceSlots.base[kDistanceSymbols - 1] +
                      (1u << kDistanceSlots.bits[kDistanceSymbols - 1]) ==
                  kWindowSize,
              "the distance slots cover exactly the window");
static_assert(kDistanceSlots.base[36] == 262144 && kDistanceSlots.base[48] == 1048576,
              "slot bases");
static_assert(kDistanceSlots.bits[kLastDirectDistanceSlot] < 4 &&
                  kDistanceSlots.bits[kLastDirectDistanceSlot + 1] >= 4,
              "slots past the direct ones have at least the 4 low bits");

// Longest copies: a long match of the last slot with both distance bonuses,
// and an old-distance match of the last slot.
constexpr uint32_t kMaxLongMatch =
    kLengthBase[kLengthSymbols - 1] + 3 + (1u << kLengthBits[kLengthSymbols - 1]) - 1 + 2;
constexpr uint32_t kMaxOldDistanceMatch =
    kLengthBase[kLengthSymbols - 1] + 2 + (1u << kLengthBits[kLengthSymbols - 1]) - 1;
static_assert(kMaxLongMatch == 260 && kMaxOldDistanceMatch == 257, "match lengths");
// The loop flushes when fewer than this many bytes are left before unwritten
// data: the longest LZ step. (Longer copies flush before they would reach it.)
constexpr uint32_t kFlushRoom = kMaxLongMatch;

}  // namespace lz
