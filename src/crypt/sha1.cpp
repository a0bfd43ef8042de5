/*
 * Computes SHA-1 with a block step that can write the schedule's last sixteen words back into the
 * block. Sha1Update buffers partial blocks in the context and hands whole ones to BlockStep, which
 * picks the hardware or portable block once, on first use, unless UseSha1Path set it first.
 * Sha1Final pads with 0x80, zeros to 448 bits mod 512 and the bit count, copies the state and
 * wipes the context.
 */
#include "crypt/sha1.h"

#include <cstring>

#include "crypt/sha1_paths.h"
#include "util/nt_version.h"
#include "util/wipe.h"

namespace {

// n must lie in 1..31, since a shift by 32 is undefined; the calls here use 1, 5 and 30.
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t LoadBigEndian(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

inline void StoreLittleEndian(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

void PortableBlock(uint32_t state[kSha1Words], uint8_t block[kSha1BlockSize], bool writeBack) {
  // The schedule lives in a ring of 16 words: W[t] in slot t mod 16, so
  // after round 79 the ring holds W[64..79] in order, which is what the
  // rewriting form leaves in the block.
  uint32_t w[16];
  for (int k = 0; k < 16; ++k) w[k] = LoadBigEndian(block + 4 * k);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  // Four loops of 20 rounds, one per round function, so that none of them
  // branches on the round number.
  auto schedule = [&w](int t) {
    if (t < 16) return w[t];
    // Slot t & 15 still holds W[t-16], so the XOR reads W[t-3], W[t-8], W[t-14] and W[t-16] before
    // that slot takes W[t].
    uint32_t word = Rotl(w[(t - 3) & 15] ^ w[(t - 8) & 15] ^ w[(t - 14) & 15] ^ w[t & 15], 1);
    w[t & 15] = word;
    return word;
  };
  auto round = [&](uint32_t f, uint32_t k, uint32_t word) {
    uint32_t next = Rotl(a, 5) + f + e + k + word;
    e = d;
    d = c;
    c = Rotl(b, 30);
    b = a;
    a = next;
  };
  for (int t = 0; t < 20; ++t) round((b & c) | (~b & d), 0x5A827999, schedule(t));
  for (int t = 20; t < 40; ++t) round(b ^ c ^ d, 0x6ED9EBA1, schedule(t));
  for (int t = 40; t < 60; ++t) round((b & c) | (b & d) | (c & d), 0x8F1BBCDC, schedule(t));
  for (int t = 60; t < 80; ++t) round(b ^ c ^ d, 0xCA62C1D6, schedule(t));
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  if (writeBack) {
    for (int k = 0; k < 16; ++k) StoreLittleEndian(block + 4 * k, w[k]);
  }
  WipeSecret(w, sizeof(w));
}

enum class Choice { kUnchosen, kPortable, kHardware };
Choice g_choice = Choice::kUnchosen;

// Detection runs only while nothing is chosen, so a path forced by UseSha1Path is never replaced.
Choice Chosen() {
  if (g_choice == Choice::kUnchosen) {
    g_choice = Sha1PathAvailable(Sha1Path::kHardware) ? Choice::kHardware : Choice::kPortable;
  }
  return g_choice;
}

void BlockStep(uint32_t state[kSha1Words], uint8_t block[kSha1BlockSize], bool writeBack) {
  if (Chosen() == Choice::kHardware) {
    HardwareSha1Block(state, block, writeBack);
  } else {
    PortableBlock(state, block, writeBack);
  }
}

}  // namespace

bool Sha1PathAvailable(Sha1Path path) {
  if (path == Sha1Path::kPortable) return true;
  // The 95/98 family (version 0) and NT 4 do not save the SSE registers.
  return NtMajorVersion() >= 5 && HardwareSha1Present();
}

bool UseSha1Path(Sha1Path path) {
  if (!Sha1PathAvailable(path)) return false;
  g_choice = path == Sha1Path::kHardware ? Choice::kHardware : Choice::kPortable;
  return true;
}

Sha1Path CurrentSha1Path() {
  return Chosen() == Choice::kHardware ? Sha1Path::kHardware : Sha1Path::kPortable;
}

void Sha1Init(Sha1Context* context) {
  context->state[0] = 0x67452301;
  context->state[1] = 0xEFCDAB89;
  context->state[2] = 0x98BADCFE;
  context->state[3] = 0x10325476;
  context->state[4] = 0xC3D2E1F0;
  context->bitCount = 0;
  memset(context->buffer, 0, sizeof(context->buffer));
}

void Sha1Update(Sha1Context* context, uint8_t* data, size_t length, bool variant) {
  const bool writeBack = !variant;
  // Bytes already waiting in the buffer, the byte count mod 64: after 100 bytes, held is 36.
  size_t held = static_cast<size_t>((context->bitCount >> 3) & (kSha1BlockSize - 1));
  context->bitCount += static_cast<uint64_t>(length) << 3;
  size_t used = 0;
  // With held 36 and length 100, 28 bytes fill the buffer, one whole block is hashed straight from
  // data (used becomes 92), and the last 8 are buffered at offset 0.
  if (held + length >= kSha1BlockSize) {
    used = kSha1BlockSize - held;
    memcpy(context->buffer + held, data, used);
    BlockStep(context->state, context->buffer, writeBack);
    for (; used + kSha1BlockSize <= length; used += kSha1BlockSize) {
      BlockStep(context->state, data + used, writeBack);
    }
    held = 0;
  }
  if (used < length) memcpy(context->buffer + held, data + used, length - used);
}

void Sha1Final(Sha1Context* context, uint32_t digest[kSha1Words], bool variant) {
  uint8_t count[8];
  // Taken before padding changes bitCount: the message length in bits, most significant byte
  // first.
  for (int i = 0; i < 8; ++i) count[i] = static_cast<uint8_t>(context->bitCount >> (56 - 8 * i));
  uint8_t pad = 0x80;
  Sha1Update(context, &pad, 1, variant);
  uint8_t zero = 0;
  while ((context->bitCount & 511) != 448) Sha1Update(context, &zero, 1, variant);
  // The count bytes reach the block step through the context's buffer
  // (fewer than 64 of them), so they are never rewritten here.
  Sha1Update(context, count, 8, variant);
  for (int i = 0; i < kSha1Words; ++i) digest[i] = context->state[i];
  WipeSecret(context, sizeof(*context));
}
