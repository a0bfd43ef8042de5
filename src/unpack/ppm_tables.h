// The fixed tables of the PPM model (variant H).
#pragma once

#include "util/types.h"

namespace ppm {

// Escape estimates that the binary-context probabilities start from: entry
// [i][k + m] starts at kBinScale - kInitBinEsc[k] / (i + 2).
constexpr uint16_t kInitBinEsc[8] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3,
                                     0x64A1, 0x5ABC, 0x6632, 0x6051};
// The escape frequency a context of one symbol passes on to the state array
// it becomes, by its probability after an escape (/ 1024).
constexpr uint8_t kExpEscape[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};

struct SymbolCountTables {
  // SEE row by the number of symbols not masked, less one: 0, 1, 2, then
  // runs of 1, 2, 3, ... equal values.
  uint8_t seeRow[256];
  // Binary-context column by the suffix's symbol count, less one.
  uint8_t binColumn[256];
  // 8 for symbols from 0x40 on.
  uint8_t highBitsFlag[256];

  constexpr SymbolCountTables() : seeRow(), binColumn(), highBitsFlag() {
    int i = 0;
    for (; i < 3; ++i) seeRow[i] = static_cast<uint8_t>(i);
    for (int m = i, k = 1; i < 256; ++i) {
      seeRow[i] = static_cast<uint8_t>(m);
      if (--k == 0) k = ++m - 2;
    }
    binColumn[0] = 0;
    binColumn[1] = 2;
    for (i = 2; i < 11; ++i) binColumn[i] = 4;
    for (; i < 256; ++i) binColumn[i] = 6;
    for (i = 0; i < 256; ++i) highBitsFlag[i] = i < 0x40 ? 0 : 8;
  }
};
constexpr SymbolCountTables kSymbolCountTables;
constexpr const uint8_t* kStatsToSeeRow = kSymbolCountTables.seeRow;
constexpr const uint8_t* kStatsToBinColumn = kSymbolCountTables.binColumn;
constexpr const uint8_t* kHighBitsFlag = kSymbolCountTables.highBitsFlag;
// The SEE table has a row for every count of unmasked symbols (1 to 255).
static_assert(kSymbolCountTables.seeRow[254] < 25, "SEE rows");
static_assert(kSymbolCountTables.seeRow[3] == 3 && kSymbolCountTables.seeRow[5] == 4 &&
                  kSymbolCountTables.seeRow[6] == 5,
              "runs of 1, 2, 3 equal rows");

}  // namespace ppm
