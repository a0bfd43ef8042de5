// One fuzz input for the LZ decoder, run through the fast decoder and the
// reference decoder side by side (tests/lz_compare.h). Shared by the
// libFuzzer entry point and by the unit test that replays the corpus.
//
// Input layout:
//   byte 0    bits 0-1: number of files - 1; bit 2: files after the first
//             are solid; bits 3-5: ReadPacked piece size (see kPieces);
//             bit 6: version 36 instead of 29; bit 7: the source fails
//             after half of each file's bytes
//   bytes 1-3 destSize of every file, little-endian, at most 4 MB (the
//             decoder then stops at the latest after one window's output)
//   the rest  the packed bytes, split evenly among the files
#pragma once

#include <string>
#include <vector>

#include "lz_compare.h"

namespace fuzz {

constexpr size_t kHeaderBytes = 4;
constexpr int kPieces[8] = {0, 16, 32, 48, 256, 4096, 16384, 32768};
constexpr int64_t kLargestDestSize = 0x400000;

// "" when both decoders agree; else what differs.
inline std::string RunLzDecoderInput(const uint8_t* data, size_t size) {
  if (size < kHeaderBytes) return std::string();
  const uint8_t options = data[0];
  int64_t destSize = data[1] | data[2] << 8 | data[3] << 16;
  if (destSize > kLargestDestSize) destSize = kLargestDestSize;
  const size_t files = (options & 3) + 1;
  const size_t payload = size - kHeaderBytes;
  std::vector<lzcmp::FileInput> inputs;
  for (size_t i = 0; i < files; ++i) {
    size_t begin = payload * i / files, end = payload * (i + 1) / files;
    lzcmp::FileInput f;
    f.packed.assign(reinterpret_cast<const char*>(data + kHeaderBytes + begin), end - begin);
    f.solid = i > 0 && (options & 4) != 0;
    f.piece = kPieces[(options >> 3) & 7];
    f.version = (options & 0x40) ? 36 : 29;
    f.failAfter = (options & 0x80) ? static_cast<long>(f.packed.size() / 2) : -1;
    f.destSize = destSize;
    inputs.push_back(f);
  }
  return lzcmp::CompareDecoders(inputs);
}

}  // namespace fuzz
