// The decoder of compressed entries as the extraction driver and the comment
// reader call it. It sees the world only through an UnpackIo: packed bytes
// come from ReadPacked, decoded bytes go to WriteUnpacked.
//
// The method-29 stream is a sequence of blocks, each an LZ block or a PPM
// block; a block header says which. The decompressor owns what every kind
// of block shares and keeps across blocks (and, in solid archives, across
// entries): the bit reader, the window and its flush, and the switch that
// reads each block header and hands the block to its decoder. The block
// decoders borrow the reader and the window.
//
// Owns: the input reader (32 KB), the window (4 MB), the filter queue (and
// with its first record the filter machine's 256 KB), the LZ decoder, the
// PPM decoder (its model's heap, up to 256 MB, lives as long as this
// object). Borrows: the UnpackIo for its whole life.
//
// Filter records from the blocks go into the filter queue, which the
// window's flush runs: every hand-on of decoded bytes goes through it.
#pragma once

#include "unpack/bit_reader.h"
#include "unpack/filter_queue.h"
#include "unpack/lz_decoder.h"
#include "unpack/lz_window.h"
#include "unpack/ppm_decoder.h"
#include "unpack/unpack_io.h"
#include "util/types.h"

// One decoder per extraction run (per packed comment); in solid archives its
// state carries from each entry into the next.
class Decompressor {
 public:
  // Allocates the input buffer and the window (fatal memory error on
  // failure) and starts in the state of a non-solid start.
  explicit Decompressor(UnpackIo& io);
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  // Whether Decompress decodes entries of this version needed to extract.
  static bool DecodesVersion(int version);

  // Decodes the current entry into the stream: method is the entry's version
  // needed to extract (29 and 36), solid its solid flag. A version that
  // DecodesVersion refuses returns at once and writes nothing. The caller
  // judges the result by the CRC of what was written.
  void Decompress(int method, bool solid);

  // Unpacked size of the current entry, set before each call. No more window
  // data than this is handed on, and the entry ends after a flush that
  // counted more.
  int64_t destSize = 0;

  // Where the decoder stands (for tests and tools).
  bool TablesValid() const { return lz_.TablesValid(); }
  const BitReader& Input() const { return reader_; }
  const LzWindow& Window() const { return window_; }

 private:
  enum BlockKind { kBlockLz, kBlockPpm };

  // Reads the header of the next block and makes its decoder current;
  // false when there is no block to decode (input ended, damaged or
  // unsupported header).
  bool ReadBlockHeader();
  // The blocks of one entry; false when the entry ended through the limit,
  // with no flush due.
  bool DecodeBlocks();

  BitReader reader_;
  LzWindow window_;
  FilterQueue filters_;
  LzDecoder lz_;
  PpmDecoder ppm_;
  BlockKind blockKind_ = kBlockLz;
};
