#include "unpack/decompressor.h"

#include "archive/block_format.h"

Decompressor::Decompressor(UnpackIo& io) : lz_(io) {}

bool Decompressor::DecodesVersion(int version) {
  return version == tav::kVersionLz || version == tav::kVersionLzAlt;
}

void Decompressor::Decompress(int method, bool solid) {
  if (!DecodesVersion(method)) return;
  lz_.destSize = destSize;
  lz_.Decompress(method, solid);
}
