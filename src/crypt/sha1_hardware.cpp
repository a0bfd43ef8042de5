// The CPU's SHA-1 instructions for the block step, in both forms: the
// message schedule is computed four words at a time in registers, and the
// last four groups (W[64..79]) are what the rewriting form stores back.
// As with the AES instructions, only these functions are compiled for them,
// and the frame is realigned for the 16-byte registers on 32-bit systems.
#include "crypt/sha1_paths.h"

#if defined(__i386__) || defined(__x86_64__)

#include <cpuid.h>
#include <immintrin.h>

#define TAV_SHA_CODE __attribute__((target("sha,sse4.1,ssse3"), force_align_arg_pointer))

namespace {

constexpr unsigned kCpuidSsse3 = 1u << 9;    // leaf 1, ecx
constexpr unsigned kCpuidSse41 = 1u << 19;   // leaf 1, ecx
constexpr unsigned kCpuidSha = 1u << 29;     // leaf 7, ebx

TAV_SHA_CODE __m128i Rounds(__m128i abcd, __m128i e, int function) {
  switch (function) {
    case 0: return _mm_sha1rnds4_epu32(abcd, e, 0);
    case 1: return _mm_sha1rnds4_epu32(abcd, e, 1);
    case 2: return _mm_sha1rnds4_epu32(abcd, e, 2);
    default: return _mm_sha1rnds4_epu32(abcd, e, 3);
  }
}

// Group g runs rounds 4g to 4g + 3 with W[4g..4g+3] (in m[g % 4], W[4g]
// in the highest lane) and, as far as the schedule still needs them, moves
// the three other groups on: m[g+1] completed, m[g+2] and m[g+3] begun.
TAV_SHA_CODE void Block(uint32_t* state, uint8_t* block, bool writeBack) {
  const __m128i byteOrder = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
  __m128i e = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
  const __m128i abcdStart = abcd, eStart = e;
  __m128i m[4];
  __m128i before = abcd;  // abcd as the previous group found it
  for (int g = 0; g < 20; ++g) {
    if (g < 4) {
      m[g] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * g)),
                              byteOrder);
    }
    const __m128i current = m[g & 3];
    __m128i eRound = g == 0 ? _mm_add_epi32(e, current) : _mm_sha1nexte_epu32(before, current);
    before = abcd;
    if (g >= 3 && g <= 18) m[(g + 1) & 3] = _mm_sha1msg2_epu32(m[(g + 1) & 3], current);
    abcd = Rounds(abcd, eRound, g / 5);
    if (g >= 1 && g <= 16) m[(g + 3) & 3] = _mm_sha1msg1_epu32(m[(g + 3) & 3], current);
    if (g >= 2 && g <= 17) m[(g + 2) & 3] = _mm_xor_si128(m[(g + 2) & 3], current);
  }
  e = _mm_sha1nexte_epu32(before, eStart);
  abcd = _mm_add_epi32(abcd, abcdStart);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
  state[4] = static_cast<uint32_t>(_mm_extract_epi32(e, 3));
  if (writeBack) {
    // m[k] holds W[64 + 4k .. 67 + 4k], the first of them highest.
    for (int k = 0; k < 4; ++k) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 16 * k), _mm_shuffle_epi32(m[k], 0x1B));
    }
  }
}

}  // namespace

bool HardwareSha1Present() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  if (!(c & kCpuidSsse3) || !(c & kCpuidSse41)) return false;
  if (__get_cpuid_max(0, nullptr) < 7) return false;
  __cpuid_count(7, 0, a, b, c, d);
  return (b & kCpuidSha) != 0;
}

void HardwareSha1Block(uint32_t state[kSha1Words], uint8_t block[kSha1BlockSize], bool writeBack) {
  Block(state, block, writeBack);
}

#else

bool HardwareSha1Present() { return false; }
void HardwareSha1Block(uint32_t*, uint8_t*, bool) {}

#endif
