#include "util/crc32.h"

#include "util/crc32_paths.h"

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;

// tables[0] is the classic byte table; tables[k][i] is the register after
// byte i followed by k zero bytes, which lets one step consume 8 bytes.
// Filled on first use: entry 1 of table 0 is nonzero once built.
uint32_t g_tables[8][256];
bool g_useClmul = false;

inline uint32_t Load32LE(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint32_t ByteStep(uint32_t crc, uint8_t byte) {
  return g_tables[0][(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

}  // namespace

void InitCrcTables() {
  if (g_tables[0][1] != 0) return;
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; bit++) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
    g_tables[0][i] = c;
  }
  for (int k = 1; k < 8; k++) {
    for (int i = 0; i < 256; i++) {
      uint32_t prev = g_tables[k - 1][i];
      g_tables[k][i] = (prev >> 8) ^ g_tables[0][prev & 0xFF];
    }
  }
  g_useClmul = crc32_paths::ClmulUsable();
}

uint32_t Crc32UpdateBytewise(uint32_t crc, const void* data, size_t size) {
  InitCrcTables();
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; i++) crc = ByteStep(crc, p[i]);
  return crc;
}

uint32_t Crc32Update(uint32_t crc, const void* data, size_t size) {
  InitCrcTables();
  if (g_useClmul && size >= crc32_paths::kClmulMinSize) {
    return crc32_paths::UpdateClmul(crc, data, size);
  }
  return crc32_paths::UpdateSlice8(crc, data, size);
}

uint32_t Crc32(const void* data, size_t size) {
  return ~Crc32Update(kCrcInit, data, size);
}

namespace crc32_paths {

uint32_t UpdateSlice8(uint32_t crc, const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (; size > 0 && (reinterpret_cast<uintptr_t>(p) & 7) != 0; size--) crc = ByteStep(crc, *p++);
  for (; size >= 8; size -= 8, p += 8) {
    // The register overlaps the first four bytes; the other four only pass
    // through tables for the distance that is left to the end of the step.
    uint32_t low = crc ^ Load32LE(p);
    uint32_t high = Load32LE(p + 4);
    crc = g_tables[7][low & 0xFF] ^ g_tables[6][(low >> 8) & 0xFF] ^
          g_tables[5][(low >> 16) & 0xFF] ^ g_tables[4][low >> 24] ^
          g_tables[3][high & 0xFF] ^ g_tables[2][(high >> 8) & 0xFF] ^
          g_tables[1][(high >> 16) & 0xFF] ^ g_tables[0][high >> 24];
  }
  for (; size > 0; size--) crc = ByteStep(crc, *p++);
  return crc;
}

UpdateFn SelectedPath() {
  InitCrcTables();
  return g_useClmul ? UpdateClmul : UpdateSlice8;
}

}  // namespace crc32_paths
