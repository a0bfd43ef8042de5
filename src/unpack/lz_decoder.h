// The method-29 decoder in its LZ mode: turns the packed data of one file
// (or of one packed comment) back into its bytes.
//
// The packed stream is a sequence of blocks. An LZ block starts with the
// delta-coded code lengths of four Huffman tables and goes on with main
// symbols: literals, matches over the 4 MB window, the end of the block (new
// tables follow, or the file ends), filter records. In a solid archive the
// window, the positions, the tables and the match history carry over from
// each file into the next; the input does not.
//
// Owns: the input reader (32 KB), the window (4 MB) and the tables. Borrows:
// the UnpackIo (packed bytes in, decoded bytes out) for its whole life.
//
// Not yet here: PPM blocks and filter records. A PPM block header is taken
// as damaged data, and a filter record ends the file as a failed record does
// (what was decoded before it is still handed on).
//
// Damaged data never fails loudly: it shows as wrong or short output, which
// the caller judges by the CRC. Whatever the input, every read stays inside
// the input buffer and every write inside the window, and decoding ends:
// each step consumes at least one bit and the input is checked once per step.
#pragma once

#include "unpack/bit_reader.h"
#include "unpack/huffman.h"
#include "unpack/lz_format.h"
#include "unpack/lz_window.h"
#include "unpack/unpack_io.h"
#include "util/types.h"

class LzDecoder {
 public:
  // Allocates the input buffer and the window (fatal memory error on
  // failure) and starts in the state of a non-solid start.
  explicit LzDecoder(UnpackIo& io);
  LzDecoder(const LzDecoder&) = delete;
  LzDecoder& operator=(const LzDecoder&) = delete;

  // Unpacked size of the current file; set before each Decompress. No more
  // window data than this is handed on, and the file ends after a flush that
  // counted more.
  int64_t destSize = 0;

  // Decodes one file. version is the file header's version needed to
  // extract: 29 and 36 select this decoder, any other value returns at once
  // with nothing written. solid is the file header's solid flag.
  void Decompress(int version, bool solid);

  // Where the decoder stands (for tests and tools).
  bool TablesValid() const { return tablesValid_; }
  const BitReader& Input() const { return reader_; }
  const LzWindow& Window() const { return window_; }

 private:
  enum BlockKind { kBlockLz, kBlockPpm };

  // The blocks of one file; false when the file ended through the limit,
  // with no flush due.
  bool DecodeBlocks();
  bool ReadBlockHeader();
  // After main symbol 256: true to go on decoding this file.
  bool HandleBlockEnd();
  // Main symbols 259 to 298; false when the copy ended the file.
  bool OldDistanceMatch(BitCursor& in, uint32_t symbol);
  bool ShortMatch(BitCursor& in, uint32_t symbol);
  bool LongMatch(BitCursor& in, uint32_t symbol);
  uint32_t ReadDistance(BitCursor& in);
  void PushDistance(uint32_t distance);

  BitReader reader_;
  LzWindow window_;
  bool tablesValid_ = false;
  BlockKind blockKind_ = kBlockLz;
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
