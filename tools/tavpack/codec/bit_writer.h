// Bits out, most significant first, as the method-29 stream reads them. The
// finished bytes gather in a vector the owner empties between blocks (Take),
// so that no more than one block's bytes are held.
#pragma once

#include <cstdint>
#include <vector>

namespace tavpack {

class BitWriter {
 public:
  // bits: 0 to 32; the bits of value above them are ignored.
  void Put(uint32_t value, int bits) {
    if (bits == 0) return;
    acc_ = (acc_ << bits) | (value & ((1ull << bits) - 1));
    count_ += bits;
    while (count_ >= 8) {
      count_ -= 8;
      bytes_.push_back(static_cast<uint8_t>(acc_ >> count_));
    }
  }
  // Zero bits up to the next byte boundary.
  void Align() {
    if (count_ % 8) Put(0, 8 - count_ % 8);
  }
  // The whole bytes written since the last call; the caller swaps them out
  // and hands the vector back empty (its capacity is kept).
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t acc_ = 0;
  int count_ = 0;
};

}  // namespace tavpack
