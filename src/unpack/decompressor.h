// The decoder of compressed entries and the two operations through which it
// sees the world: packed bytes come from ReadPacked, decoded bytes go to
// WriteUnpacked. The extraction's data channel implements both; tests and
// benchmarks may put anything else behind them.
#pragma once

#include "util/types.h"

class UnpackStream {
 public:
  // Stores up to count packed bytes of the current entry (count a multiple
  // of 16, the buffer has room for it); the bytes stored, 0 when the entry's
  // packed data is exhausted, -1 on failure.
  virtual int ReadPacked(uint8_t* buffer, int count) = 0;
  // Takes size decoded bytes, in order.
  virtual void WriteUnpacked(const uint8_t* data, uint32_t size) = 0;

 protected:
  ~UnpackStream() = default;
};

// One decoder per extraction run (per packed comment); in solid archives its
// state carries from each entry into the next.
class Decompressor {
 public:
  explicit Decompressor(UnpackStream& stream);
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  // Whether Decompress decodes entries of this version needed to extract.
  static bool DecodesVersion(uint32_t version);

  // Decodes the current entry into the stream: method is the entry's version
  // needed to extract, solid its solid flag. A version that DecodesVersion
  // refuses returns at once and writes nothing. The caller judges the result
  // by the CRC of what was written.
  void Decompress(uint32_t method, bool solid);

  int64_t destSize = 0;  // unpacked size of the current entry, set before each call

 private:
  UnpackStream& stream_;
};
