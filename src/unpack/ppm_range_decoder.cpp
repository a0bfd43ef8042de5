#include "unpack/ppm_range_decoder.h"

void RangeDecoder::Start() {
  low_ = 0;
  code_ = 0;
  range_ = 0xFFFFFFFF;
  for (int i = 0; i < 4; ++i) code_ = (code_ << 8) | input_.ReadInputByte();
}

void RangeDecoder::Normalize() {
  // A range of 0 only comes from a damaged stream, and would never grow
  // again: the next count fails instead.
  if (range_ == 0) return;
  for (;;) {
    if ((low_ ^ (low_ + range_)) >= kTop) {
      if (range_ >= kBottom) return;
      // Too narrow but straddling a top-byte boundary: cut the range at the
      // boundary, which the encoder did too.
      range_ = (0u - low_) & (kBottom - 1);
      if (range_ == 0) return;
    }
    code_ = (code_ << 8) | input_.ReadInputByte();
    range_ <<= 8;
    low_ <<= 8;
  }
}
