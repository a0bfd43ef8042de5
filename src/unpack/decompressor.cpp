#include "unpack/decompressor.h"

// No decoder is built in yet: every version is one this object does not
// decode. Callers learn that from DecodesVersion and report the entry as of
// an unknown method; nothing is ever written in place of decoded data.

Decompressor::Decompressor(UnpackIo& io) : io_(io) {}

bool Decompressor::DecodesVersion(int /*version*/) { return false; }

void Decompressor::Decompress(int /*method*/, bool /*solid*/) {}
