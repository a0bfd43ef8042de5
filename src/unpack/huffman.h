// Canonical Huffman decoding tables built from code lengths, and the decoding
// of one symbol from a BitReader.
//
// Codes are canonical: shorter codes first, and within one length the smaller
// symbol has the smaller code. Lengths are 0 (no code) to 15. Nothing checks
// that the lengths form a complete or even a valid code: over-full sets only
// saturate `limit`, and an unassigned code still decodes to some symbol, so
// decoding never fails and every result is the one the limits define.
#pragma once

#include "unpack/bit_reader.h"
#include "util/types.h"

struct HuffmanTable {
  // The largest alphabet: the LZ main table.
  static constexpr int kMaxSymbols = 299;
  static constexpr int kMaxLength = 15;
  // Codes of up to kQuickBits bits are decoded with one look-up in `quick`.
  static constexpr int kQuickBits = 10;
  static_assert(kQuickBits < kMaxLength - 1, "the slow search covers the lengths above");

  uint32_t symbolCount;
  // limit[L], L = 1..15: upper bound, on a 16-bit left-justified scale, of
  // all codes of length L or less, capped at 0xFFFF. Never decreasing in L.
  uint32_t limit[16];
  // firstIndex[L]: index in `symbols` of the first symbol of length L.
  uint32_t firstIndex[16];
  // The coded symbols by length, then value; the rest are 0.
  uint16_t symbols[kMaxSymbols];
  // quick[v >> (16 - kQuickBits)] for a peeked 16-bit value v: the decoded
  // symbol << 4 | its length when that length is at most kQuickBits, else 0.
  // Sound because every limit[L] with L <= kQuickBits is a multiple of
  // 2^(16 - L) or the cap 0xFFFF, which no peek with the lowest bit cleared
  // reaches: all values with the same top kQuickBits bits compare alike, and
  // the offset within a length depends only on the top L bits.
  uint16_t quick[1 << kQuickBits];
};
static_assert(HuffmanTable::kMaxSymbols < (1 << 12), "symbol and length share a quick entry");

// Fills table from count code lengths (count <= kMaxSymbols; only the low 4
// bits of each length are used).
void BuildTable(const uint8_t* lengths, int count, HuffmanTable* table);

// For a peek v with its lowest bit cleared whose code is longer than
// kQuickBits: the symbol << 4 | the code's length, as a quick entry would be.
uint32_t LongCodeEntry(const HuffmanTable& table, uint32_t v);

// Decodes one symbol and consumes its code (1 to 15 bits). Clearing the
// lowest peeked bit keeps v below every capped limit, so a length is always
// found; an index past the alphabet yields symbols[0].
inline uint32_t DecodeHeld(BitCursor& cursor, const HuffmanTable& table) {  // 15 bits held
  const uint32_t v = cursor.Peek16Held() & 0xFFFE;
  uint32_t entry = table.quick[v >> (16 - HuffmanTable::kQuickBits)];
  if (!(entry & 15)) entry = LongCodeEntry(table, v);
  cursor.DropHeld(static_cast<int>(entry & 15));
  return entry >> 4;
}
inline uint32_t DecodeSymbol(BitReader& reader, const HuffmanTable& table) {
  const uint32_t v = reader.Peek16() & 0xFFFE;
  uint32_t entry = table.quick[v >> (16 - HuffmanTable::kQuickBits)];
  if (!(entry & 15)) entry = LongCodeEntry(table, v);
  reader.Skip(static_cast<int>(entry & 15));
  return entry >> 4;
}
