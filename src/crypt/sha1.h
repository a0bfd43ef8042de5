// SHA-1 with the archive's two forms of the block step. With the variant
// flag on it is the plain hash. With it off, the block step computes its
// message schedule in the 64 bytes it was given and leaves W[64..79] there
// (little-endian): an update then rewrites every whole block of the caller's
// data that it hashes straight from the caller's buffer (the first block of
// an update always goes through the context's own buffer and is spared).
// The key derivation relies on that rewrite; so Update takes writable data.
#pragma once

#include "util/types.h"

constexpr int kSha1BlockSize = 64;
constexpr int kSha1Words = 5;

struct Sha1Context {
  uint32_t state[kSha1Words];
  uint64_t bitCount;
  uint8_t buffer[kSha1BlockSize];
};

void Sha1Init(Sha1Context* context);
void Sha1Update(Sha1Context* context, uint8_t* data, size_t length, bool variant);
// The digest as five words (the usual big-endian digest is word 0 first,
// each word most significant byte first).
void Sha1Final(Sha1Context* context, uint32_t digest[kSha1Words], bool variant);
