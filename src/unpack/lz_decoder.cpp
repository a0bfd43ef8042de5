#include "unpack/lz_decoder.h"

#include <cstring>

using namespace lz;

namespace {

// Input checks. Reads past the data are harmless (they give zeros), so these
// margins only decide when the decoder refills and when it gives up; they are
// part of the format's behaviour on short input and must stay as they are.
// Each covers what is read before the next check, so a stream whose data is
// all there never reads zeros in place of data.
//
// The Decompressor refills before a block header when fewer than 25 bytes
// are left (alignment, flags and the code-length code); see there.
// Before each coded length: the bit offset, one symbol (15 bits) and up to 7
// extra bits.
constexpr int kLengthSymbolMargin = 5;
static_assert(kLengthSymbolMargin * 8 >= 7 + 15 + 7, "one coded length fits");
// The longest LZ step: main symbol, length bits, distance symbol, upper
// distance bits, low-distance symbol. The loop's check leaves this much.
static_assert(7 + 15 + 5 + 15 + 14 + 15 <= BitReader::kRefillMargin * 8, "one step fits");
// The loop reads a step from two top-ups of at least 56 bits each: main
// symbol and length bits (or the old-match length), then the distance.
static_assert(15 + 5 <= 56 && 15 + 15 + 5 <= 56 && 15 + 14 + 15 <= 56, "reads fit the top-ups");

}  // namespace

LzDecoder::LzDecoder(BitReader& reader, LzWindow& window, FilterQueue& filters)
    : reader_(reader), window_(window), filters_(filters) {
  // A damaged header can mark the tables valid without building them (the
  // lengths ran past the data); the next solid file then decodes with what
  // the tables hold, which must be defined: empty codes, every symbol 0.
  const uint8_t none[kTableLengths] = {};
  BuildTable(none, kMainSymbols, &mainTable_);
  BuildTable(none, kDistanceSymbols, &distanceTable_);
  BuildTable(none, kLowDistanceSymbols, &lowDistanceTable_);
  BuildTable(none, kLengthSymbols, &oldMatchLengthTable_);
  BuildTable(none, kCodeLengthSymbols, &lengthCodeTable_);
}

void LzDecoder::Reset() {
  tablesValid_ = false;
  memset(oldDistances_, 0, sizeof(oldDistances_));
  repeatDistance_ = repeatLength_ = 0;
  memset(prevLengths_, 0, sizeof(prevLengths_));
}

inline bool LzDecoder::OldDistanceMatch(BitCursor& in, LzWindow& window, uint32_t symbol) {
  const uint32_t k = symbol - kSymbolOldDistance;
  const uint32_t distance = oldDistances_[k];
  for (uint32_t i = k; i > 0; --i) oldDistances_[i] = oldDistances_[i - 1];
  oldDistances_[0] = distance;
  const uint32_t slot = DecodeHeld(in, oldMatchLengthTable_);
  const uint32_t length = kLengthBase[slot] + 2 + in.ReadHeld(kLengthBits[slot]);
  repeatDistance_ = distance;
  repeatLength_ = length;
  return window.CopyMatch(length, distance);
}

inline bool LzDecoder::ShortMatch(BitCursor& in, LzWindow& window, uint32_t symbol) {
  const uint32_t k = symbol - kSymbolShortMatch;
  const uint32_t distance = kShortBase[k] + 1 + in.ReadHeld(kShortBits[k]);
  PushDistance(distance);
  repeatDistance_ = distance;
  repeatLength_ = 2;
  return window.CopyMatch(2, distance);
}

inline bool LzDecoder::LongMatch(BitCursor& in, LzWindow& window, uint32_t symbol) {
  const uint32_t k = symbol - kSymbolLongMatch;
  uint32_t length = kLengthBase[k] + 3 + in.ReadHeld(kLengthBits[k]);
  const uint32_t distance = ReadDistance(in);
  if (distance >= kBonusDistance1) {
    ++length;
    if (distance >= kBonusDistance2) ++length;
  }
  PushDistance(distance);
  repeatDistance_ = distance;
  repeatLength_ = length;
  return window.CopyMatch(length, distance);
}

inline uint32_t LzDecoder::ReadDistance(BitCursor& in) {
  in.TopUp();  // the symbol, up to 14 bits, the low symbol: 44 bits
  const uint32_t slot = DecodeHeld(in, distanceTable_);
  uint32_t distance = kDistanceSlots.base[slot] + 1;
  const int bits = kDistanceSlots.bits[slot];
  if (slot <= kLastDirectDistanceSlot) return distance + in.ReadHeld(bits);
  // Upper bits directly, the low 4 bits from their own table.
  distance += in.ReadHeld(bits - 4) << 4;
  if (lowBitsRepeat_ > 0) {
    --lowBitsRepeat_;
    return distance + lastLowBits_;
  }
  const uint32_t low = DecodeHeld(in, lowDistanceTable_);
  if (low == kLowDistanceRepeat) {
    lowBitsRepeat_ = kLowDistanceRepeatCount;
    return distance + lastLowBits_;
  }
  lastLowBits_ = low;
  return distance + low;
}

// The loop works on a copy of the input cursor, kept in registers; it goes
// back to the reader before anything else reads from it (Refill, the end of
// a block) and whenever the loop ends. The reader and the window are reached
// through locals: a byte stored into the window may alias any memory, the
// decoder's own fields included, but not a local whose address is never
// taken, so the compiler need not load them again after every store.
LzDecoder::BlockEnd LzDecoder::DecodeBlock() {
  BitReader& reader = reader_;
  LzWindow& window = window_;
  BitCursor in = reader.Cursor();
  int refillBorder = reader.RefillBorder();
  for (;;) {
    if (in.Position() > refillBorder) {
      reader.SetCursor(in);
      if (!reader.Refill()) return kEntryEnd;
      in = reader.Cursor();
      refillBorder = reader.RefillBorder();
    }
    if (window.NeedsFlush()) {
      window.Flush();
      if (window.PastDestSize()) break;
    }
    // A step reads at most 20 bits before the distance, which tops up again.
    in.TopUp();
    const uint32_t symbol = DecodeHeld(in, mainTable_);
    if (symbol < 256) {
      window.PutByte(static_cast<uint8_t>(symbol));
      continue;
    }
    bool copied = true;
    if (symbol >= kSymbolLongMatch) {
      copied = LongMatch(in, window, symbol);
    } else if (symbol >= kSymbolShortMatch) {
      copied = ShortMatch(in, window, symbol);
    } else if (symbol >= kSymbolOldDistance) {
      copied = OldDistanceMatch(in, window, symbol);
    } else if (symbol == kSymbolRepeatMatch) {
      copied = repeatLength_ == 0 || window.CopyMatch(repeatLength_, repeatDistance_);
    } else if (symbol == kSymbolEndOfBlock) {
      reader.SetCursor(in);
      return HandleBlockEnd();
    } else {
      reader.SetCursor(in);
      if (!ReadFilterRecord()) return kEntryEnd;
      in = reader.Cursor();
      refillBorder = reader.RefillBorder();
    }
    if (!copied) break;
  }
  // A flush took writtenSize past destSize: the entry ends without another.
  reader.SetCursor(in);
  return kLimitReached;
}

void LzDecoder::PushDistance(uint32_t distance) {
  for (int i = kOldDistances - 1; i > 0; --i) oldDistances_[i] = oldDistances_[i - 1];
  oldDistances_[0] = distance;
}

bool LzDecoder::ReadFilterRecord() {
  const uint32_t flags = reader_.ReadBits(8);
  uint32_t length = (flags & 7) + 1;
  if (length == 7) {
    length = reader_.ReadBits(8) + 7;
  } else if (length == 8) {
    length = reader_.ReadBits(16);
  }
  record_.SetCount(length);
  for (uint32_t i = 0; i < length; ++i) {
    // Input that ends before the record's last byte fails the record.
    if (reader_.Position() >= reader_.DataEnd() - 1 && !reader_.Refill() && i + 1 < length) {
      return false;
    }
    record_[i] = static_cast<uint8_t>(reader_.ReadBits(8));
  }
  return filters_.ParseFilterRecord(flags, record_.Data(), length, window_.FillPos(),
                                    window_.WritePos());
}

LzDecoder::BlockEnd LzDecoder::HandleBlockEnd() {
  const uint32_t v = reader_.Peek16();
  if (v & 0x8000) {
    // A new block follows at once, within the same entry.
    reader_.Skip(1);
    tablesValid_ = false;
    return kNextBlock;
  }
  // The entry ends here. Bits 0 0: the next entry of a solid archive goes on
  // with these tables; 0 1: it starts with a block header.
  reader_.Skip(2);
  tablesValid_ = (v & 0x4000) == 0;
  return kEntryEnd;
}

bool LzDecoder::ReadTables(uint32_t flags) {
  lastLowBits_ = 0;
  lowBitsRepeat_ = 0;
  // Without bit 14 the new lengths are not coded against the previous ones.
  if (!(flags & 0x4000)) memset(prevLengths_, 0, sizeof(prevLengths_));
  reader_.Skip(2);

  // The code-length code: 4 bits per length; 15 escapes a length of 15
  // (followed by 0) or a run of z + 2 zero lengths (followed by z).
  uint8_t codeLengths[kCodeLengthSymbols];
  for (int i = 0; i < kCodeLengthSymbols;) {
    const uint32_t x = reader_.ReadBits(4);
    if (x != 15) {
      codeLengths[i++] = static_cast<uint8_t>(x);
      continue;
    }
    const uint32_t zeros = reader_.ReadBits(4);
    if (zeros == 0) {
      codeLengths[i++] = 15;
      continue;
    }
    for (uint32_t n = zeros + 2; n > 0 && i < kCodeLengthSymbols; --n) codeLengths[i++] = 0;
  }
  BuildTable(codeLengths, kCodeLengthSymbols, &lengthCodeTable_);

  // The 404 lengths: 0-15 add to the previous length (mod 16), 16/17 repeat
  // the length before, 18/19 give zeros.
  uint8_t lengths[kTableLengths];
  for (int i = 0; i < kTableLengths;) {
    if (reader_.Position() > reader_.DataEnd() - kLengthSymbolMargin && !reader_.Refill()) {
      return false;
    }
    const uint32_t y = DecodeSymbol(reader_, lengthCodeTable_);
    if (y < 16) {
      lengths[i] = static_cast<uint8_t>((y + prevLengths_[i]) & 15);
      ++i;
      continue;
    }
    uint32_t n = y == 16 || y == 18 ? reader_.ReadBits(3) + 3 : reader_.ReadBits(7) + 11;
    if (y < 18) {
      // A repeat with nothing before it: no encoder writes this.
      if (i == 0) return false;
      for (; n > 0 && i < kTableLengths; --n, ++i) lengths[i] = lengths[i - 1];
    } else {
      for (; n > 0 && i < kTableLengths; --n, ++i) lengths[i] = 0;
    }
  }
  tablesValid_ = true;
  if (reader_.Overrun()) return false;

  const uint8_t* next = lengths;
  BuildTable(next, kMainSymbols, &mainTable_);
  BuildTable(next += kMainSymbols, kDistanceSymbols, &distanceTable_);
  BuildTable(next += kDistanceSymbols, kLowDistanceSymbols, &lowDistanceTable_);
  BuildTable(next += kLowDistanceSymbols, kLengthSymbols, &oldMatchLengthTable_);
  memcpy(prevLengths_, lengths, sizeof(lengths));
  return true;
}
