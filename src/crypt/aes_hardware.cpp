// The CPU's AES instructions. Only these functions are compiled for them
// (a target attribute each), so the rest of the program runs on any x86;
// they are called only after HardwareAesPresent said yes. The 32-bit
// system guarantees 4-byte stack alignment only, so each realigns its own
// frame for the 16-byte registers it spills.
#include "crypt/aes_cbc.h"

#if defined(__i386__) || defined(__x86_64__)

#include <cpuid.h>
#include <immintrin.h>

#include "util/wipe.h"

#define TAV_AES_CODE __attribute__((target("aes,sse2"), force_align_arg_pointer))

namespace {

constexpr unsigned kCpuidAes = 1u << 25;   // leaf 1, ecx
constexpr unsigned kCpuidSse2 = 1u << 26;  // leaf 1, edx

// The decryption keys of the equivalent inverse cipher: the forward ones
// in reverse order, the inner nine through InvMixColumns.
TAV_AES_CODE void DecryptionKeys(const uint8_t* roundKeys, __m128i keys[kAesRounds + 1]) {
  const __m128i* forward = reinterpret_cast<const __m128i*>(roundKeys);
  keys[0] = _mm_loadu_si128(forward + kAesRounds);
  for (int i = 1; i < kAesRounds; ++i) keys[i] = _mm_aesimc_si128(_mm_loadu_si128(forward + kAesRounds - i));
  keys[kAesRounds] = _mm_loadu_si128(forward);
}

TAV_AES_CODE void CbcDecrypt(const uint8_t* roundKeys, uint8_t* chain, uint8_t* data,
                             size_t blocks) {
  __m128i keys[kAesRounds + 1];
  DecryptionKeys(roundKeys, keys);
  __m128i previous = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chain));
  __m128i* at = reinterpret_cast<__m128i*>(data);
  // Four blocks at a time: CBC decryption has no chain between the block
  // decryptions themselves, and the instruction's latency is hidden so.
  for (; blocks >= 4; blocks -= 4, at += 4) {
    __m128i c0 = _mm_loadu_si128(at), c1 = _mm_loadu_si128(at + 1);
    __m128i c2 = _mm_loadu_si128(at + 2), c3 = _mm_loadu_si128(at + 3);
    __m128i x0 = _mm_xor_si128(c0, keys[0]), x1 = _mm_xor_si128(c1, keys[0]);
    __m128i x2 = _mm_xor_si128(c2, keys[0]), x3 = _mm_xor_si128(c3, keys[0]);
    for (int r = 1; r < kAesRounds; ++r) {
      x0 = _mm_aesdec_si128(x0, keys[r]);
      x1 = _mm_aesdec_si128(x1, keys[r]);
      x2 = _mm_aesdec_si128(x2, keys[r]);
      x3 = _mm_aesdec_si128(x3, keys[r]);
    }
    x0 = _mm_aesdeclast_si128(x0, keys[kAesRounds]);
    x1 = _mm_aesdeclast_si128(x1, keys[kAesRounds]);
    x2 = _mm_aesdeclast_si128(x2, keys[kAesRounds]);
    x3 = _mm_aesdeclast_si128(x3, keys[kAesRounds]);
    _mm_storeu_si128(at, _mm_xor_si128(x0, previous));
    _mm_storeu_si128(at + 1, _mm_xor_si128(x1, c0));
    _mm_storeu_si128(at + 2, _mm_xor_si128(x2, c1));
    _mm_storeu_si128(at + 3, _mm_xor_si128(x3, c2));
    previous = c3;
  }
  for (; blocks > 0; --blocks, ++at) {
    __m128i c = _mm_loadu_si128(at);
    __m128i x = _mm_xor_si128(c, keys[0]);
    for (int r = 1; r < kAesRounds; ++r) x = _mm_aesdec_si128(x, keys[r]);
    x = _mm_aesdeclast_si128(x, keys[kAesRounds]);
    _mm_storeu_si128(at, _mm_xor_si128(x, previous));
    previous = c;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(chain), previous);
  WipeSecret(keys, sizeof(keys));
}

TAV_AES_CODE void CbcEncrypt(const uint8_t* roundKeys, uint8_t* chain, uint8_t* data,
                             size_t blocks) {
  const __m128i* forward = reinterpret_cast<const __m128i*>(roundKeys);
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chain));
  __m128i* at = reinterpret_cast<__m128i*>(data);
  for (; blocks > 0; --blocks, ++at) {
    x = _mm_xor_si128(_mm_xor_si128(x, _mm_loadu_si128(at)), _mm_loadu_si128(forward));
    for (int r = 1; r < kAesRounds; ++r) x = _mm_aesenc_si128(x, _mm_loadu_si128(forward + r));
    x = _mm_aesenclast_si128(x, _mm_loadu_si128(forward + kAesRounds));
    _mm_storeu_si128(at, x);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(chain), x);
}

}  // namespace

// The entry points carry no target attribute: a declaration and a
// definition that differ in it would be two versions of one function.
bool HardwareAesPresent() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  return (c & kCpuidAes) && (d & kCpuidSse2);
}

void HardwareCbcDecrypt(const uint8_t roundKeys[kAesScheduleSize], uint8_t chain[kAesBlockSize],
                        uint8_t* data, size_t blocks) {
  CbcDecrypt(roundKeys, chain, data, blocks);
}

void HardwareCbcEncrypt(const uint8_t roundKeys[kAesScheduleSize], uint8_t chain[kAesBlockSize],
                        uint8_t* data, size_t blocks) {
  CbcEncrypt(roundKeys, chain, data, blocks);
}

#else

bool HardwareAesPresent() { return false; }
void HardwareCbcDecrypt(const uint8_t*, uint8_t*, uint8_t*, size_t) {}
void HardwareCbcEncrypt(const uint8_t*, uint8_t*, uint8_t*, size_t) {}

#endif
