// The LZ blocks of the method-29 stream: turns the symbols of one block
// after another into window data.
//
// An LZ block starts with the delta-coded code lengths of four Huffman
// tables and goes on with main symbols: literals, matches over the 4 MB
// window, the end of the block (new tables follow, or the entry ends),
// filter records. In a solid archive the tables and the match history carry
// over from each entry into the next.
//
// Owns: the tables, the match history and the buffer of a filter record.
// Borrows: the bit reader, the window and the filter queue of the
// Decompressor, which reads the block headers (the switch between LZ and
// PPM blocks) and runs the entries.
//
// Damaged data never fails loudly: it shows as wrong or short output, which
// the caller judges by the CRC. Whatever the input, every read stays inside
// the input buffer and every write inside the window, and decoding ends:
// each step consumes at least one bit and the input is checked once per step.
#pragma once

#include "unpack/bit_reader.h"
#include "unpack/filter_queue.h"
#include "unpack/huffman.h"
#include "unpack/lz_format.h"
#include "unpack/lz_window.h"
#include "util/grow_array.h"
#include "util/types.h"

class LzDecoder {
 public:
  // Starts in the state of a non-solid start.
  LzDecoder(BitReader& reader, LzWindow& window, FilterQueue& filters);
  LzDecoder(const LzDecoder&) = delete;
  LzDecoder& operator=(const LzDecoder&) = delete;

  // A non-solid start: no tables, no match history.
  void Reset();
  bool TablesValid() const { return tablesValid_; }

  // Reads the tables of an LZ block whose header starts at the reader's
  // (byte-aligned) position; flags are the header's first 16 bits, as
  // peeked. false when the header is damaged or cut short.
  bool ReadTables(uint32_t flags);

  enum BlockEnd {
    kNextBlock,     // a block header follows within the entry
    kEntryEnd,      // the entry ends here (or its input did): the window is flushed
    kLimitReached,  // a flush took the output past the entry's size: no flush is due
  };
  // Decodes symbols of the current block until it ends.
  BlockEnd DecodeBlock();

 private:
  // After main symbol 256.
  BlockEnd HandleBlockEnd();
  // After main symbol 257: false when the record failed.
  bool ReadFilterRecord();
  // Main symbols 259 to 298; false when the copy ended the entry.
  bool OldDistanceMatch(BitCursor& in, LzWindow& window, uint32_t symbol);
  bool ShortMatch(BitCursor& in, LzWindow& window, uint32_t symbol);
  bool LongMatch(BitCursor& in, LzWindow& window, uint32_t symbol);
  uint32_t ReadDistance(BitCursor& in);
  void PushDistance(uint32_t distance);

  BitReader& reader_;
  LzWindow& window_;
  FilterQueue& filters_;
  GrowArray<uint8_t> record_;
  bool tablesValid_ = false;
  HuffmanTable mainTable_;
  HuffmanTable distanceTable_;
  HuffmanTable lowDistanceTable_;
  HuffmanTable oldMatchLengthTable_;
  HuffmanTable lengthCodeTable_;
  uint32_t oldDistances_[lz::kOldDistances] = {};
  uint32_t repeatDistance_ = 0;
  uint32_t repeatLength_ = 0;
  uint8_t prevLengths_[lz::kTableLengths] = {};
  uint32_t lastLowBits_ = 0;
  uint32_t lowBitsRepeat_ = 0;
};
