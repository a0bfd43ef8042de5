// A range coder of the other common form (carries propagated through a
// cached byte, 5 bytes of start-up and of flush, normalisation only below
// 2^24), to run our PPM model against an independent coder of that form.
// The model's walks only see counts and sub-ranges: a stream that decodes to
// its input through this decoder, and our encoding of the input that equals
// the other encoder's byte for byte, show that every probability, update
// and restart of our model matched the other's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CarryRangeDecoder {
 public:
  CarryRangeDecoder(const uint8_t* data, size_t size) : data_(data), size_(size) {
    // The first byte is the encoder's cache byte, always 0.
    Next();
    for (int i = 0; i < 4; ++i) code_ = (code_ << 8) | Next();
  }

  uint32_t GetThreshold(uint32_t total) {
    if (total == 0 || (range_ /= total) == 0) return 0xFFFFFFFF;
    return code_ / range_;
  }
  void Decode(uint32_t start, uint32_t size) {
    code_ -= start * range_;
    range_ *= size;
    Normalize();
  }
  int DecodeBit(uint32_t size0, uint32_t total) {
    const uint32_t bound = (range_ / total) * size0;
    int bit;
    if (code_ < bound) {
      range_ = bound;
      bit = 0;
    } else {
      code_ -= bound;
      range_ -= bound;
      bit = 1;
    }
    Normalize();
    return bit;
  }
  // Bytes taken past the end of the data (read as zeros).
  size_t Overrun() const { return at_ > size_ ? at_ - size_ : 0; }

 private:
  uint8_t Next() {
    const uint8_t b = at_ < size_ ? data_[at_] : 0;
    ++at_;
    return b;
  }
  void Normalize() {
    while (range_ < (1u << 24) && range_ != 0) {
      code_ = (code_ << 8) | Next();
      range_ <<= 8;
    }
  }

  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  uint32_t code_ = 0;
  uint32_t range_ = 0xFFFFFFFF;
};

class CarryRangeEncoder {
 public:
  void Encode(uint32_t start, uint32_t size, uint32_t total) {
    range_ /= total;
    low_ += static_cast<uint64_t>(start) * range_;
    range_ *= size;
    Normalize();
  }
  void EncodeBit(uint32_t size0, uint32_t total, int bit) {
    const uint32_t bound = (range_ / total) * size0;
    if (bit == 0) {
      range_ = bound;
    } else {
      low_ += bound;
      range_ -= bound;
    }
    Normalize();
  }
  // The stream, complete.
  std::string Finish() {
    for (int i = 0; i < 5; ++i) ShiftLow();
    return out_;
  }

 private:
  void Normalize() {
    while (range_ < (1u << 24)) {
      range_ <<= 8;
      ShiftLow();
    }
  }
  // The top byte of low goes out once no carry can change it any more;
  // bytes of 0xFF wait in cacheSize_ for the carry.
  void ShiftLow() {
    if (static_cast<uint32_t>(low_) < 0xFF000000u || (low_ >> 32) != 0) {
      uint8_t pending = cache_;
      do {
        out_ += static_cast<char>(static_cast<uint8_t>(pending + (low_ >> 32)));
        pending = 0xFF;
      } while (--cacheSize_ != 0);
      cache_ = static_cast<uint8_t>(static_cast<uint32_t>(low_) >> 24);
    }
    ++cacheSize_;
    low_ = static_cast<uint32_t>(low_) << 8;
  }

  uint64_t low_ = 0;
  uint32_t range_ = 0xFFFFFFFF;
  uint8_t cache_ = 0;
  uint64_t cacheSize_ = 1;
  std::string out_;
};
