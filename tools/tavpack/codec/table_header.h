// The code lengths of an LZ block's four tables and the header that sends
// them: symbols 0-15 (the difference to the length before, mod 16), 16/17
// (repeat the last length), 18/19 (runs of zeros), themselves coded with a
// table of 20 lengths sent 4 bits each. The lengths are coded against those
// of the block before or from zero, whichever is shorter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tavpack/codec/bit_writer.h"
#include "tavpack/codec/lz_steps.h"

namespace tavpack {

// The code lengths of the four tables for these frequencies; the
// end-of-block symbol always has a code.
void TableLengths(const Frequencies& freqs, uint8_t* lengths);

// Bits of the header (after the alignment) that sends lengths against
// previous (keep) or from zero; written to out when it is given.
size_t WriteTableHeader(const uint8_t* lengths, const uint8_t* previous, bool keep, BitWriter* out);

// Whether the header is shorter against previous than from zero; *bits: the
// shorter one's bits.
bool KeepPrevious(const uint8_t* lengths, const uint8_t* previous, size_t* bits);

}  // namespace tavpack
