// CRC-32 throughput: each of our paths next to zlib's crc32 on the same
// bytes, best of several runs, in three shapes: one call over a 64 MiB
// buffer (bounded by memory bandwidth on most machines), the same buffer in
// 4 KiB pieces (the size of typical reads during extraction), and 256 KiB
// that stay in the cache, hashed 256 times (the speed of the code itself).
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "util/crc32.h"
#include "util/crc32_paths.h"

namespace {

constexpr size_t kBufferSize = size_t(64) << 20;
constexpr size_t kPieceSize = 4096;
constexpr size_t kCachedSize = size_t(256) << 10;

// Takes and returns the finished CRC (zlib's convention).
using Update = uint32_t (*)(uint32_t crc, const uint8_t* data, size_t size);

template <crc32_paths::UpdateFn fn>
uint32_t Ours(uint32_t crc, const uint8_t* data, size_t size) {
  return ~fn(~crc, data, size);
}

uint32_t Zlib(uint32_t crc, const uint8_t* data, size_t size) {
  return uint32_t(crc32_z(crc, data, size));
}

struct Shape {
  const char* title;
  size_t bytes;   // of the buffer that is walked
  size_t piece;   // bytes per call
  int passes;     // over the buffer
};
const Shape kShapes[] = {
    {"64 MiB", kBufferSize, kBufferSize, 1},
    {"4 KiB calls", kBufferSize, kPieceSize, 1},
    {"in cache", kCachedSize, kCachedSize, 256},
};
constexpr int kShapeCount = 3;

struct Method {
  const char* name;
  Update update;
  int runs;
  bool available;
  double gbps[kShapeCount];
  bool ok = true;
};

// GB/s of the best of the runs; checks each run's CRC against the reference
// of the same shape.
double Measure(Method* m, const Shape& shape, const std::vector<uint8_t>& buffer, uint32_t reference) {
  double best = 1e30;
  for (int run = 0; run < m->runs; run++) {
    auto start = std::chrono::steady_clock::now();
    uint32_t crc = 0;
    for (int pass = 0; pass < shape.passes; pass++) {
      for (size_t done = 0; done < shape.bytes; done += shape.piece) {
        crc = m->update(crc, buffer.data() + done, shape.piece);
      }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds < best) best = seconds;
    if (crc != reference) m->ok = false;
  }
  return double(shape.bytes) * shape.passes / best / 1e9;
}

}  // namespace

int main() {
  InitCrcTables();
  std::vector<uint8_t> buffer(kBufferSize);
  std::mt19937 rng(2024);
  for (size_t i = 0; i < buffer.size(); i += 4) {
    uint32_t r = rng();
    for (size_t k = 0; k < 4; k++) buffer[i + k] = uint8_t(r >> (8 * k));
  }

  const bool clmul = crc32_paths::ClmulUsable();
  Method methods[] = {
      {clmul ? "ours: Crc32Update (clmul)" : "ours: Crc32Update (slice8)", Ours<Crc32Update>, 7, true, {}},
      {"ours: clmul folding", Ours<crc32_paths::UpdateClmul>, 7, clmul, {}},
      {"ours: slicing by 8", Ours<crc32_paths::UpdateSlice8>, 5, true, {}},
      {"ours: byte-wise", Ours<Crc32UpdateBytewise>, 3, true, {}},
      {"zlib " ZLIB_VERSION ": crc32", Zlib, 7, true, {}},
  };
  const Method& zlib = methods[4];

  for (int s = 0; s < kShapeCount; s++) {
    const Shape& shape = kShapes[s];
    uint32_t reference = 0;
    for (int pass = 0; pass < shape.passes; pass++) {
      reference = Ours<Crc32UpdateBytewise>(reference, buffer.data(), shape.bytes);
    }
    for (Method& m : methods) {
      if (m.available) m.gbps[s] = Measure(&m, shape, buffer, reference);
    }
  }

  printf("CRC-32 throughput, best of 3 to 7 runs, GB/s = 10^9 bytes per second\n");
  printf("random bytes; 64 MiB: one call; 4 KiB calls: the 64 MiB in 4 KiB pieces;\n");
  printf("in cache: 256 KiB hashed 256 times. (x) = ratio to zlib in the same column.\n\n");
  printf("%-28s", "method");
  for (const Shape& shape : kShapes) printf(" %20s", shape.title);
  printf("  check\n");
  printf("%-28s", "----------------------------");
  for (int s = 0; s < kShapeCount; s++) printf(" %20s", "--------------------");
  printf("  -----\n");
  bool allOk = true;
  for (const Method& m : methods) {
    printf("%-28s", m.name);
    for (int s = 0; s < kShapeCount; s++) {
      if (m.available) {
        printf(" %11.2f (%5.2fx)", m.gbps[s], m.gbps[s] / zlib.gbps[s]);
      } else {
        printf(" %20s", "n/a");
      }
    }
    printf("  %s\n", !m.available ? "CPU lacks it" : m.ok ? "ok" : "MISMATCH");
    allOk = allOk && m.ok;
  }
  return allOk ? 0 : 1;
}
