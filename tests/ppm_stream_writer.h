// Builds the PPM blocks of method-29 streams for the decoder tests: block
// headers, and symbols coded with our own PPM model through a carry-less
// range encoder, the counterpart of the decoder's RangeDecoder. The test says
// which symbols come next (literals, escape codes and their arguments); the
// writer keeps the model as the decoder will have it, across blocks and, for
// solid entries, across entries.
#pragma once

#include <cstdint>
#include <string>

#include "unpack/ppm_encode_symbol.h"

namespace ppmw {

// The carry-less range encoder: a top byte of low goes out once low and
// low + range agree in it; a range too narrow for that is cut at the next
// top-byte boundary first.
class RangeEncoder {
 public:
  void Encode(uint32_t start, uint32_t size, uint32_t total) {
    range_ /= total;
    low_ += start * range_;
    range_ *= size;
    Normalize();
  }
  void EncodeBit(uint32_t size0, uint32_t total, int bit) {
    range_ /= total;
    if (bit != 0) {
      low_ += size0 * range_;
      range_ *= total - size0;
    } else {
      range_ *= size0;
    }
    Normalize();
  }
  // What is pending, and four bytes that pin low: the decoder has read
  // exactly this far after the last symbol. The coder starts afresh.
  void Flush(std::string* out) {
    out->append(out_);
    out_.clear();
    for (int i = 0; i < 4; ++i, low_ <<= 8) *out += static_cast<char>(low_ >> 24);
    low_ = 0;
    range_ = 0xFFFFFFFF;
  }

 private:
  static constexpr uint32_t kTop = 1u << 24;
  static constexpr uint32_t kBottom = 1u << 15;
  void Normalize() {
    for (;;) {
      if ((low_ ^ (low_ + range_)) >= kTop) {
        if (range_ >= kBottom) return;
        range_ = (0u - low_) & (kBottom - 1);
      }
      out_ += static_cast<char>(low_ >> 24);
      range_ <<= 8;
      low_ <<= 8;
    }
  }
  uint32_t low_ = 0;
  uint32_t range_ = 0xFFFFFFFF;
  std::string out_;
};

class PpmStreamWriter {
 public:
  static constexpr uint8_t kReset = 0x20;
  static constexpr uint8_t kNewEscape = 0x40;

  // A block header: flags (the PPM bit is added), the memory byte when the
  // reset bit is set, the escape byte when bit 6 is set. A reset starts the
  // writer's model afresh with the order the flags give.
  void Header(uint8_t flags, uint8_t megabytes = 0, uint8_t escape = 2) {
    FinishBlock();
    flags |= 0x80;
    bytes_ += static_cast<char>(flags);
    if (flags & kReset) bytes_ += static_cast<char>(megabytes);
    if (flags & kNewEscape) {
      bytes_ += static_cast<char>(escape);
      escape_ = escape;
    }
    if (flags & kReset) {
      int order = (flags & 0x1F) + 1;
      if (order > 16) order = 16 + (order - 16) * 3;
      model_.Allocate((megabytes + 1u) << 20);
      model_.Start(order);
    }
    inBlock_ = true;
  }
  // One coded symbol, as it is (escape codes and their arguments too).
  void Symbol(uint32_t symbol) { model_.EncodeSymbol(coder_, symbol); }
  // A byte of data: the escape byte goes out as escape, 1.
  void Literal(uint8_t byte) {
    Symbol(byte);
    if (byte == escape_) Symbol(1);
  }
  void Literals(const std::string& s) {
    for (char c : s) Literal(static_cast<uint8_t>(c));
  }
  // Escape 0: the block ends, a new header follows.
  void EndBlock() {
    Symbol(escape_);
    Symbol(0);
  }
  // Escape 2: the entry ends.
  void EndEntry() {
    Symbol(escape_);
    Symbol(2);
  }
  // The bytes so far, with the current block's coder flushed; the writer goes
  // on with a new entry (the caller starts it with Header, or, solid,
  // continues the model with a header without reset).
  std::string Take() {
    FinishBlock();
    std::string out;
    out.swap(bytes_);
    return out;
  }
  // Raw bytes between blocks (an LZ block, damage).
  void Raw(const std::string& s) {
    FinishBlock();
    bytes_ += s;
  }
  void SetEscape(uint8_t escape) { escape_ = escape; }
  const PpmModel& Model() const { return model_; }

 private:
  void FinishBlock() {
    if (!inBlock_) return;
    coder_.Flush(&bytes_);
    inBlock_ = false;
  }

  PpmModel model_;
  RangeEncoder coder_;
  std::string bytes_;
  uint8_t escape_ = 2;
  bool inBlock_ = false;
};

}  // namespace ppmw
