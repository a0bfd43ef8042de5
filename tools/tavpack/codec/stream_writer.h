// A file's method-29 stream as it is written, shared by every kind of block
// that stream carries: LZ blocks (LzBlockWriter) now, PPM blocks and filter
// records later, which put their own bits through PutBits between the same
// framing. It owns the bit output and what the stream keeps from block to
// block and, in a solid archive, from file to file: the code lengths of the
// last LZ table header, against which the next one may be coded.
#pragma once

#include <cstdint>
#include <vector>

#include "tavpack/codec/bit_writer.h"
#include "tavpack/codec/lz_steps.h"

namespace tavpack {

class StreamWriter {
 public:
  // A new file's stream. Without solid the lengths of the file before are
  // forgotten (the decoder starts from zero lengths too).
  void StartFile(bool solid);
  // Ends the LZ block before, if this file has one (its end-of-block symbol,
  // then the bit that asks for new tables), aligns, and sends the table
  // header for lengths, which the codes of PutCode follow from then on.
  void StartLzBlock(const uint8_t* lengths);
  // Table entry index (kMainAt + symbol, kDistanceAt + symbol, ...) with the
  // current LZ block's codes.
  void PutCode(int index) { bits_.Put(codes_[index], lengths_[index]); }
  void PutBits(uint32_t value, int bits) { bits_.Put(value, bits); }
  // The end of the file's stream: the end-of-block symbol and the bits that
  // say the next file starts with tables of its own.
  void EndFile();

  // The lengths the next table header may be coded against.
  const uint8_t* PreviousLengths() const { return previous_; }
  // The whole bytes made since they were last taken (see BitWriter::Bytes).
  std::vector<uint8_t>& Bytes() { return bits_.Bytes(); }

 private:
  BitWriter bits_;
  uint8_t previous_[lz::kTableLengths] = {};
  bool inFileBlock_ = false;  // a block of this file was started (codes_ live)
  uint8_t lengths_[lz::kTableLengths] = {};
  uint16_t codes_[lz::kTableLengths] = {};
};

}  // namespace tavpack
