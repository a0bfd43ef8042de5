// CRC-32 by folding with carry-less multiplication (PCLMULQDQ).
//
// Representation. A 16-byte block loaded little-endian into an XMM register
// holds the message bits in the order the reflected CRC consumes them: bit i
// of the register (bit 0 = lowest bit of the first byte) is the coefficient
// of x^(127-i). So the low 64-bit lane L and the high lane H stand for
// L(x)*x^64 + H(x), where in a lane bit j is the coefficient of x^(63-j).
//
// Product. For two lanes a and c read that way, PCLMULQDQ sets bit m of its
// 128-bit result to the sum over j+k=m of a_j*c_k, which is the coefficient
// of x^(126-m) in a(x)*c(x); read as a register (bit m = x^(127-m)) the
// result therefore stands for x*a(x)*c(x). A lane constant holding
// x^(e-1) mod P thus yields a register congruent to a(x)*x^e.
//
// Folding. Moving a register X = L*x^64 + H forward by d bits, that is
// replacing X*x^d with something congruent modulo P, takes
//   clmul(L, x^(64+d-1) mod P) ^ clmul(H, x^(d-1) mod P),
// a register of the same shape that is xored onto the block d bits further
// on. Four registers fold over 64-byte strides, are then folded into one,
// and one register folds over the 16-byte blocks that remain. The last
// register is congruent to everything consumed so far, so the CRC of its 16
// bytes (starting from 0, the start value was xored into the first block)
// followed by the remaining tail is the CRC of the whole input.
#include "util/crc32_paths.h"

#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
#define TAV_CRC_CLMUL 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace crc32_paths {

#ifdef TAV_CRC_CLMUL

namespace {

// x^n mod P for the polynomial 0x04C11DB7 (x^32 implied), in the usual
// order: bit d is the coefficient of x^d.
constexpr uint32_t XPowerModP(int n) {
  uint32_t r = 1;
  for (int i = 0; i < n; i++) r = (r << 1) ^ ((r & 0x80000000u) ? 0x04C11DB7u : 0);
  return r;
}
static_assert(XPowerModP(32) == 0x04C11DB7u, "x^32 reduces to the polynomial's low terms");

constexpr uint32_t Reverse32(uint32_t v) {
  uint32_t r = 0;
  for (int i = 0; i < 32; i++) r |= ((v >> i) & 1u) << (31 - i);
  return r;
}

// The lane constant x^(e-1) mod P: degree d goes to lane bit 63-d.
constexpr uint64_t LaneConstant(int e) {
  return uint64_t(Reverse32(XPowerModP(e - 1))) << 32;
}

struct FoldConstants {
  uint64_t low, high;  // for the low lane (x^(64+d)) and the high lane (x^d)
};
constexpr FoldConstants FoldBy(int bits) { return {LaneConstant(64 + bits), LaneConstant(bits)}; }
constexpr FoldConstants kFold128 = FoldBy(128);
constexpr FoldConstants kFold512 = FoldBy(512);

// 32-bit Windows callers may enter with a stack aligned to 4 only; the XMM
// spills need 16.
#if defined(__i386__)
#define TAV_CLMUL_TARGET __attribute__((target("sse2,pclmul"), force_align_arg_pointer))
#else
#define TAV_CLMUL_TARGET __attribute__((target("sse2,pclmul")))
#endif

TAV_CLMUL_TARGET inline __m128i Constants(const FoldConstants& k) {
  return _mm_set_epi64x(static_cast<long long>(k.high), static_cast<long long>(k.low));
}

TAV_CLMUL_TARGET inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
  __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

TAV_CLMUL_TARGET inline __m128i Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

}  // namespace

TAV_CLMUL_TARGET uint32_t UpdateClmul(uint32_t crc, const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (size < kClmulMinSize) return UpdateSlice8(crc, p, size);

  __m128i x0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x1 = Load(p + 16);
  __m128i x2 = Load(p + 32);
  __m128i x3 = Load(p + 48);
  p += 64;
  size -= 64;

  const __m128i k512 = Constants(kFold512);
  for (; size >= 64; size -= 64, p += 64) {
    x0 = Fold(x0, k512, Load(p));
    x1 = Fold(x1, k512, Load(p + 16));
    x2 = Fold(x2, k512, Load(p + 32));
    x3 = Fold(x3, k512, Load(p + 48));
  }

  const __m128i k128 = Constants(kFold128);
  x1 = Fold(x0, k128, x1);
  x2 = Fold(x1, k128, x2);
  x3 = Fold(x2, k128, x3);
  for (; size >= 16; size -= 16, p += 16) x3 = Fold(x3, k128, Load(p));

  uint8_t rest[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(rest), x3);
  return UpdateSlice8(UpdateSlice8(0, rest, sizeof rest), p, size);
}

bool ClmulUsable() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  if (!(ecx & bit_PCLMUL) || !(edx & bit_SSE2)) return false;
#if defined(__i386__)
  // A 32-bit system may be older than SSE and not save the XMM registers
  // across task switches, and the CPU cannot tell us directly. A system that
  // has turned on XSAVE with the SSE state in XCR0 certainly saves them; on
  // other 32-bit systems the table path is used.
  if (!(ecx & bit_OSXSAVE)) return false;
  unsigned xcr0Low, xcr0High;
  __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
  (void)xcr0High;
  if (!(xcr0Low & 2)) return false;
#endif
  return true;
}

#else  // no carry-less multiply on this target

uint32_t UpdateClmul(uint32_t crc, const void* data, size_t size) {
  return UpdateSlice8(crc, data, size);
}

bool ClmulUsable() { return false; }

#endif

}  // namespace crc32_paths
