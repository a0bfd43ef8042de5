// The seven filter programs common enough that their byte code is
// recognised (by length and CRC-32) and run as native code on the filter
// machine's memory and registers, with the machine's conventions: the block
// at memory 0, R0..R6 as the invocation set them (R4 the block length, R6
// the block's place in the file), the output span at 0x3C020 (position) and
// 0x3C01C (length).
#pragma once

#include "util/types.h"

class FilterVm;

enum StandardFilter : int {
  kFilterNone = 0,
  kFilterE8 = 1,       // x86 call targets
  kFilterE8E9 = 2,     // x86 call and jump targets
  kFilterItanium = 3,  // IA-64 branch targets
  kFilterRgb = 4,      // predicted 3-byte pixels
  kFilterAudio = 5,    // adaptive prediction per channel
  kFilterDelta = 6,    // byte deltas per channel
  kFilterCapitals = 7, // escaped upper-case letters
};

// The standard filter whose byte code this is, or kFilterNone.
int IdentifyStandardFilter(const uint8_t* code, uint32_t size);
// Runs it; any other kind does nothing.
void RunStandardFilter(FilterVm& machine, int kind);
