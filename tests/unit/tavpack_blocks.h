// Test helper: walks the blocks of an archive image as the reader lays them
// out (marker, main header, blocks chained by header size and packed size)
// and checks each header's CRC on the way. Small and independent of the
// writer, so that written archives can be taken apart in the tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive/block_format.h"
#include "tavpack/streams.h"
#include "util/crc32.h"

namespace tavpack_test {

inline uint32_t Get16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
inline uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return Get16(b, at) | (Get16(b, at + 2) << 16);
}

struct Block {
  size_t offset = 0;
  uint8_t type = 0;
  uint16_t flags = 0;
  size_t headerSize = 0;
  bool crcOk = false;
  // File and sub-block headers:
  uint64_t packedSize = 0, unpackedSize = 0;
  uint8_t hostSystem = 0;
  uint32_t dataCrc = 0, dosTime = 0, attributes = 0;
  uint8_t version = 0, method = 0;
  std::vector<uint8_t> name;
  std::vector<uint8_t> extTimes;  // header bytes after the name
  size_t dataOffset = 0;
};

struct Walk {
  size_t markerAt = 0;
  std::vector<Block> blocks;
  bool endsExactly = false;  // the last block ends where the image ends
  std::string problem;       // empty when the chain is sound
};

// marker: where the marker stands (0 for a bare archive).
inline Walk WalkArchive(const std::vector<uint8_t>& image, size_t marker = 0) {
  Walk walk;
  walk.markerAt = marker;
  if (image.size() < marker + tav::kMarkerSize ||
      std::memcmp(image.data() + marker, tav::kMarker, tav::kMarkerSize) != 0) {
    walk.problem = "no marker";
    return walk;
  }
  size_t at = marker + tav::kMarkerSize;
  while (at < image.size()) {
    if (image.size() - at < tav::kBlockStartSize) {
      walk.problem = "a block cut short";
      return walk;
    }
    Block block;
    block.offset = at;
    block.type = image[at + 2];
    block.flags = static_cast<uint16_t>(Get16(image, at + 3));
    block.headerSize = Get16(image, at + 5);
    if (block.headerSize < tav::kBlockStartSize || at + block.headerSize > image.size()) {
      walk.problem = "bad header size";
      return walk;
    }
    std::vector<uint8_t> h(image.begin() + at, image.begin() + at + block.headerSize);
    block.crcOk = (Crc32(h.data() + 2, h.size() - 2) & 0xFFFF) == Get16(h, 0);
    size_t next = at + block.headerSize;
    if (block.type == tav::kBlockFile || block.type == tav::kBlockSub) {
      if (h.size() < tav::kFileFixedSize) {
        walk.problem = "file header too short";
        return walk;
      }
      block.packedSize = Get32(h, 7);
      block.unpackedSize = Get32(h, 11);
      block.hostSystem = h[15];
      block.dataCrc = Get32(h, 16);
      block.dosTime = Get32(h, 20);
      block.version = h[24];
      block.method = h[25];
      size_t nameSize = Get16(h, 26);
      block.attributes = Get32(h, 28);
      size_t p = tav::kFileFixedSize;
      if (block.flags & tav::kFileLargeSizes) {
        block.packedSize |= static_cast<uint64_t>(Get32(h, 32)) << 32;
        block.unpackedSize |= static_cast<uint64_t>(Get32(h, 36)) << 32;
        p += 8;
      }
      if (p + nameSize > h.size()) {
        walk.problem = "name beyond the header";
        return walk;
      }
      block.name.assign(h.begin() + p, h.begin() + p + nameSize);
      block.extTimes.assign(h.begin() + p + nameSize, h.end());
      block.dataOffset = next;
      next += block.packedSize;
    }
    walk.blocks.push_back(block);
    if (next > image.size()) {
      walk.problem = "data beyond the end";
      return walk;
    }
    at = next;
    if (block.type == tav::kBlockEnd) break;
  }
  walk.endsExactly = at == image.size();
  return walk;
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  uint8_t chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(f);
  return bytes;
}

inline std::vector<uint8_t> Bytes(const char* text) {
  return std::vector<uint8_t>(text, text + std::strlen(text));
}

// An output in memory that may start failing after a number of bytes, and
// that takes rewrites at earlier positions as a file does.
class MemoryOutput : public tavpack::OutputStream {
 public:
  // failAfter: the total of bytes accepted before every write fails.
  explicit MemoryOutput(size_t failAfter = SIZE_MAX) : failAfter_(failAfter) {}
  bool Write(const void* data, size_t size) override {
    if (written_ + size > failAfter_) return false;
    written_ += size;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t overlap = std::min(size, bytes.size() - static_cast<size_t>(position_));
    std::copy(p, p + overlap, bytes.begin() + static_cast<std::ptrdiff_t>(position_));
    bytes.insert(bytes.end(), p + overlap, p + size);
    position_ += size;
    return true;
  }
  bool Seek(uint64_t position) override {
    if (position > bytes.size()) return false;
    position_ = position;
    return true;
  }
  uint64_t Position() const override { return position_; }
  std::vector<uint8_t> bytes;

 private:
  size_t failAfter_;
  size_t written_ = 0;
  uint64_t position_ = 0;
};

}  // namespace tavpack_test
