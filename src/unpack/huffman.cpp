#include "unpack/huffman.h"

#include <cstring>

namespace {

// The symbol that a code of length L starting at the peeked value v stands
// for. Requires limit[L - 1] <= v < limit[L].
uint32_t SymbolAt(const HuffmanTable& table, int length, uint32_t v) {
  uint32_t index = table.firstIndex[length] + ((v - table.limit[length - 1]) >> (16 - length));
  if (index >= table.symbolCount) index = 0;
  return table.symbols[index];
}

}  // namespace

void BuildTable(const uint8_t* lengths, int count, HuffmanTable* table) {
  uint32_t lengthCount[16] = {};
  memset(table->symbols, 0, sizeof(table->symbols));
  for (int i = 0; i < count; ++i) ++lengthCount[lengths[i] & 15];
  lengthCount[0] = 0;

  uint32_t next[16];
  table->limit[0] = 0;
  table->firstIndex[0] = 0;
  next[0] = 0;
  // Codes of lengths up to L fill `codes` units of 2^-L; at most 404 * 2^15,
  // far inside 32 bits, before the cap.
  uint32_t codes = 0;
  for (int length = 1; length <= HuffmanTable::kMaxLength; ++length) {
    codes = 2 * (codes + lengthCount[length]);
    uint32_t limit = codes << (HuffmanTable::kMaxLength - length);
    table->limit[length] = limit > 0xFFFF ? 0xFFFF : limit;
    table->firstIndex[length] = table->firstIndex[length - 1] + lengthCount[length - 1];
    next[length] = table->firstIndex[length];
  }
  for (int i = 0; i < count; ++i) {
    if (lengths[i] & 15) table->symbols[next[lengths[i] & 15]++] = static_cast<uint16_t>(i);
  }
  table->symbolCount = static_cast<uint32_t>(count);

  // One entry per value of the top kQuickBits bits, found with the search of
  // LongCodeEntry run at the block's smallest value; the length only grows
  // with the value, so one pass suffices.
  constexpr int kShift = 16 - HuffmanTable::kQuickBits;
  int length = 1;
  for (uint32_t top = 0; top < (1u << HuffmanTable::kQuickBits); ++top) {
    const uint32_t v = top << kShift;
    while (length < HuffmanTable::kMaxLength && v >= table->limit[length]) ++length;
    table->quick[top] = length <= HuffmanTable::kQuickBits
                            ? static_cast<uint16_t>(SymbolAt(*table, length, v) << 4 | length)
                            : 0;
  }
}

uint32_t LongCodeEntry(const HuffmanTable& table, uint32_t v) {
  // The quick table said: longer than kQuickBits, so v >= limit[kQuickBits].
  int length = HuffmanTable::kQuickBits + 1;
  while (length < HuffmanTable::kMaxLength && v >= table.limit[length]) ++length;
  return SymbolAt(table, length, v) << 4 | static_cast<uint32_t>(length);
}
