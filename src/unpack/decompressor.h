// The decoder of compressed entries as the extraction driver and the comment
// reader call it. It sees the world only through an UnpackIo: packed bytes
// come from ReadPacked, decoded bytes go to WriteUnpacked.
#pragma once

#include "unpack/lz_decoder.h"
#include "unpack/unpack_io.h"
#include "util/types.h"

// One decoder per extraction run (per packed comment); in solid archives its
// state carries from each entry into the next.
class Decompressor {
 public:
  explicit Decompressor(UnpackIo& io);
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  // Whether Decompress decodes entries of this version needed to extract.
  static bool DecodesVersion(int version);

  // Decodes the current entry into the stream: method is the entry's version
  // needed to extract, solid its solid flag. A version that DecodesVersion
  // refuses returns at once and writes nothing. The caller judges the result
  // by the CRC of what was written.
  void Decompress(int method, bool solid);

  int64_t destSize = 0;  // unpacked size of the current entry, set before each call

 private:
  LzDecoder lz_;
};
