#include "unpack/decompressor.h"

// No decoder is built in yet: every version is one this object does not
// decode. Callers learn that from DecodesVersion and report the entry as of
// an unknown method; nothing is ever written in place of decoded data.

Decompressor::Decompressor(UnpackStream& stream) : stream_(stream) {}

bool Decompressor::DecodesVersion(uint32_t /*version*/) { return false; }

void Decompressor::Decompress(uint32_t /*method*/, bool /*solid*/) {}
