// What a decoder needs from the outside: packed bytes in, unpacked bytes out.
//
// The extraction's data channel implements this (reading the archive,
// decrypting, switching volumes, checking the CRC and writing the file); tests,
// benchmarks and fuzz targets implement it over memory.
#pragma once

#include "util/types.h"

class UnpackIo {
 public:
  // Stores up to count packed bytes (count is a multiple of 16) at buffer.
  // Returns the number stored, 0 when the packed data is exhausted, -1 on a
  // failure (the decoder then stops and hands on what it has decoded).
  virtual int ReadPacked(uint8_t* buffer, int count) = 0;
  // Takes size decoded bytes, in order. The data is only valid during the call.
  virtual void WriteUnpacked(const uint8_t* data, size_t size) = 0;

 protected:
  ~UnpackIo() = default;
};
