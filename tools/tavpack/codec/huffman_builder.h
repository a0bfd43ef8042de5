// Code lengths for canonical Huffman codes of at most 15 bits, and the
// canonical codes themselves, as the LZ decoder builds them back: shorter
// codes first, within one length the smaller symbol first.
#pragma once

#include <cstdint>
#include <vector>

namespace tavpack {

constexpr int kMaxCodeLength = 15;

// Lengths for symbol frequencies: 0 for a symbol that never occurs, 1 for a
// lone symbol, else optimal lengths, flattened until none exceeds maxLength.
// The same frequencies always give the same lengths.
std::vector<uint8_t> BuildCodeLengths(const uint32_t* freqs, int count,
                                      int maxLength = kMaxCodeLength);

// The canonical code of each symbol (bits, most significant sent first).
std::vector<uint16_t> CanonicalCodes(const uint8_t* lengths, int count);

}  // namespace tavpack
