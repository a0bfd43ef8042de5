// The carry-less range decoder of PPM blocks: 32-bit low, code and range,
// fed byte by byte from the decompressor's input.
//
// Borrows: the BitReader, whose ReadInputByte never leaves its buffer (past
// the data it gives zeros, and the decompressor's loop ends the entry there).
//
// Invariant between symbols: range >= 2^15, and low and low + range agree
// in their top 8 bits (or the range was cut to what keeps them agreeing).
// A damaged stream can still leave a range that a total divides to 0: the
// decoder then answers with counts outside every total, so the model's walk
// fails, and never divides by 0.
#pragma once

#include "unpack/bit_reader.h"
#include "util/types.h"

class RangeDecoder {
 public:
  explicit RangeDecoder(BitReader& input) : input_(input) {}

  // low = code = 0, full range, and the first four bytes into code.
  void Start();

  uint32_t GetThreshold(uint32_t total) {
    if (total == 0 || (range_ /= total) == 0) return kNoCount;
    return (code_ - low_) / range_;
  }
  void Decode(uint32_t start, uint32_t size) {
    low_ += start * range_;
    range_ *= size;
    Normalize();
  }
  int DecodeBit(uint32_t size0, uint32_t total) {
    if ((range_ /= total) == 0) return -1;
    if ((code_ - low_) / range_ < size0) {
      range_ *= size0;
      Normalize();
      return 0;
    }
    low_ += size0 * range_;
    range_ *= total - size0;
    Normalize();
    return 1;
  }

 private:
  static constexpr uint32_t kNoCount = 0xFFFFFFFF;
  static constexpr uint32_t kTop = 1u << 24;
  static constexpr uint32_t kBottom = 1u << 15;

  void Normalize();

  BitReader& input_;
  uint32_t low_ = 0;
  uint32_t code_ = 0;
  uint32_t range_ = 0;
};
