// LZ blocks of parsed steps into the method-29 stream: the tables each block
// is coded with, what a block would cost (to decide where blocks end), and
// the low-distance repeat where the next far distances share their low bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tavpack/codec/lz_steps.h"
#include "tavpack/codec/stream_writer.h"

namespace tavpack {

class LzBlockWriter {
 public:
  explicit LzBlockWriter(StreamWriter* stream) : stream_(stream) {}

  static Frequencies Count(const Step* steps, size_t n);

  // Estimated bits of a block with these frequencies, header included;
  // lengths receives its code lengths.
  size_t Estimate(const Frequencies& f, uint8_t* lengths) const;

  // One block of n steps; counted: their frequencies.
  void Block(const Step* steps, size_t n, const Frequencies& counted);

 private:
  StreamWriter* stream_;
};

}  // namespace tavpack
