// The PPM blocks of the method-29 stream: a block header, then symbols coded
// with the PPM model and the carry-less range decoder, which become window
// data. One symbol value (the escape byte) introduces the codes that a PPM
// block carries besides literals: the end of the block (a new header
// follows), the end of the entry, a filter record, two kinds of copies from
// the window, and the escape byte itself as a literal.
//
// Owns: the model (its heap lives as long as the decompressor), the range
// decoder, the escape byte and the buffer of a filter record. Borrows: the
// bit reader, the window and the filter queue of the Decompressor, which
// reads the block headers and runs the entries.
//
// Damaged data never fails loudly: the model's walk reports it (a bad link,
// a count outside a total) and the entry ends; the caller judges the output
// by the CRC. Reads past the data give zeros, and the loop ends the entry
// there as the LZ decoder's does.
#pragma once

#include "unpack/bit_reader.h"
#include "unpack/filter_queue.h"
#include "unpack/lz_decoder.h"
#include "unpack/lz_window.h"
#include "unpack/ppm_model.h"
#include "unpack/ppm_range_decoder.h"
#include "util/grow_array.h"
#include "util/types.h"

class PpmDecoder {
 public:
  PpmDecoder(BitReader& reader, LzWindow& window, FilterQueue& filters);
  PpmDecoder(const PpmDecoder&) = delete;
  PpmDecoder& operator=(const PpmDecoder&) = delete;

  // A non-solid start: the escape byte is 2 again. The model is kept.
  void Reset() { ppmEscape_ = kDefaultEscape; }

  // Reads a PPM block header at the reader's byte position (its top bit
  // set). False when there is no model to decode with: a header without
  // reset before any model, order 1 (which also frees the model's memory),
  // or a damaged model. The heap's allocation failing is the fatal memory
  // error.
  bool ReadPpmHeader();

  // Decodes symbols of the current block until it ends.
  LzDecoder::BlockEnd DecodeBlock();

  // Where the decoder stands (for tests and tools).
  uint32_t Escape() const { return ppmEscape_; }
  const PpmModel& Model() const { return model_; }

 private:
  static constexpr uint32_t kDefaultEscape = 2;

  int DecodePpmSymbol();
  // The codes after an escape byte; returns true to go on with the block.
  bool DecodeEscape(LzDecoder::BlockEnd* end);
  // Escape 3: a filter record coded as symbols; false when it failed.
  bool ReadFilterRecord();

  BitReader& reader_;
  LzWindow& window_;
  FilterQueue& filters_;
  GrowArray<uint8_t> record_;
  PpmModel model_;
  RangeDecoder coder_;
  uint32_t ppmEscape_ = kDefaultEscape;
};
