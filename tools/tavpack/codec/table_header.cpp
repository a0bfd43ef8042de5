/*
 * Turns symbol frequencies into the code lengths of the four tables and sends them as a header.
 * HeaderSymbols rewrites the lengths as difference and run symbols. WriteTableHeader codes those
 * symbols with a 20-entry table of its own. KeepPrevious runs WriteTableHeader twice without a
 * sink to find the shorter base. Counting and writing go through the same code, so a count equals
 * the bits later written for the same inputs.
 */
#include "tavpack/codec/table_header.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "tavpack/codec/huffman_builder.h"

using namespace lz;

namespace tavpack {

namespace {

// The table header's symbols (0-15 differences, 16/17 repeats, 18/19 zeros)
// for lengths, coded against base.
struct HeaderSymbol {
  uint8_t symbol;
  uint8_t extraBits;
  uint8_t extra;
};

std::vector<HeaderSymbol> HeaderSymbols(const uint8_t* lengths, const uint8_t* base) {
  std::vector<HeaderSymbol> out;
  for (int i = 0; i < kTableLengths;) {
    // zeros is the run of zero lengths from i, and same is the run equal to the length before i.
    // Zero runs of three or more are tried first.
    int zeros = 0, same = 0;
    while (i + zeros < kTableLengths && lengths[i + zeros] == 0) ++zeros;
    while (i > 0 && i + same < kTableLengths && lengths[i + same] == lengths[i - 1]) ++same;
    if (zeros >= 11) {
      // A run is cut to what its extra bits hold: 19 covers 11 to 138 zeros. For 150 zeros this
      // gives a 19 with extra 127, then a 19 with extra 1 for the remaining 12.
      int n = std::min(zeros, 138);
      out.push_back({19, 7, static_cast<uint8_t>(n - 11)});
      i += n;
    } else if (zeros >= 3) {
      out.push_back({18, 3, static_cast<uint8_t>(zeros - 3)});
      i += zeros;
    } else if (same >= 11) {
      int n = std::min(same, 138);
      out.push_back({17, 7, static_cast<uint8_t>(n - 11)});
      i += n;
    } else if (same >= 3) {
      // 16 covers 3 to 10 repeats; runs of 11 or more reach 17 first.
      int n = std::min(same, 10);
      out.push_back({16, 3, static_cast<uint8_t>(n - 3)});
      i += n;
    } else {
      // Differences are taken mod 16: length 3 over base 5 gives (3 - 5) & 15 = 14.
      out.push_back({static_cast<uint8_t>((lengths[i] - base[i]) & 15), 0, 0});
      ++i;
    }
  }
  return out;
}

}  // namespace

void TableLengths(const Frequencies& freqs, uint8_t* lengths) {
  uint32_t f[kTableLengths];
  memcpy(f, freqs.f, sizeof(f));
  // The extra count gives the end-of-block symbol a code even when it was never counted.
  f[kSymbolEndOfBlock] += 1;
  const int at[4] = {kMainAt, kDistanceAt, kLowAt, kLengthAt};
  const int size[4] = {kMainSymbols, kDistanceSymbols, kLowDistanceSymbols, kLengthSymbols};
  for (int t = 0; t < 4; ++t) {
    std::vector<uint8_t> l = BuildCodeLengths(f + at[t], size[t]);
    memcpy(lengths + at[t], l.data(), l.size());
  }
}

size_t WriteTableHeader(const uint8_t* lengths, const uint8_t* previous, bool keep, BitWriter* sink) {
  static const uint8_t kZeros[kTableLengths] = {};
  std::vector<HeaderSymbol> symbols = HeaderSymbols(lengths, keep ? previous : kZeros);
  uint32_t freqs[kCodeLengthSymbols] = {};
  for (const HeaderSymbol& s : symbols) ++freqs[s.symbol];
  std::vector<uint8_t> codeLengths = BuildCodeLengths(freqs, kCodeLengthSymbols);
  // Two bits: the leading 0 and the keep flag.
  size_t bits = 2;
  if (sink != nullptr) {
    sink->Put(0, 1);
    sink->Put(keep ? 1 : 0, 1);
  }
  // 4 bits per code length; 15 escapes a length of 15 (then 0) and runs of
  // 3 to 17 zero lengths (then the run minus 2).
  for (int i = 0; i < kCodeLengthSymbols;) {
    int run = 0;
    while (i + run < kCodeLengthSymbols && codeLengths[i + run] == 0) ++run;
    uint32_t first = codeLengths[i], second = 0;
    bool escaped = false;
    if (run >= 3) {
      // A zero run of 20 becomes 15 then 15 (17 zeros), then 15 then 1 (3 zeros). A single length
      // of 15 is sent as 15 then 0.
      run = std::min(run, 17);
      first = 15;
      second = static_cast<uint32_t>(run - 2);
      escaped = true;
      i += run;
    } else {
      escaped = first == 15;
      ++i;
    }
    bits += escaped ? 8 : 4;
    if (sink != nullptr) {
      sink->Put(first, 4);
      if (escaped) sink->Put(second, 4);
    }
  }
  std::vector<uint16_t> codes = CanonicalCodes(codeLengths.data(), kCodeLengthSymbols);
  for (const HeaderSymbol& s : symbols) {
    bits += codeLengths[s.symbol] + s.extraBits;
    if (sink != nullptr) {
      sink->Put(codes[s.symbol], codeLengths[s.symbol]);
      sink->Put(s.extra, s.extraBits);
    }
  }
  return bits;
}

bool KeepPrevious(const uint8_t* lengths, const uint8_t* previous, size_t* bits) {
  size_t fresh = WriteTableHeader(lengths, previous, false, nullptr);
  size_t delta = WriteTableHeader(lengths, previous, true, nullptr);
  *bits = std::min(fresh, delta);
  // On a tie the header is coded from zero.
  return delta < fresh;
}

}  // namespace tavpack
