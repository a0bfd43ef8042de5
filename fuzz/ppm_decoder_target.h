// One fuzz input for the PPM decoder. Shared by the libFuzzer entry point and
// by the unit test that replays the corpus.
//
// Input layout:
//   byte 0    bit 7 clear: packed mode. Bits 0-1: number of entries - 1;
//             bit 2: entries after the first are solid; bits 3-5: ReadPacked
//             piece size (see kPieces); bit 6: version 36 instead of 29.
//             The rest of the input, after bytes 1-3 (destSize of every
//             entry, little-endian), is packed data split evenly among the
//             entries; it reaches PPM blocks through their headers.
//             bit 7 set: round trip. Bits 0-4: the order code; the rest of
//             the input is written as one PPM entry (1 MB model) by the test
//             stream writer and must decode to itself.
// A packed input is decoded twice by fresh decoders: the two outputs must
// agree (no read of memory the model never wrote) and stay within destSize.
#pragma once

#include <string>
#include <vector>

#include "ppm_stream_writer.h"
#include "unpack/decompressor.h"
#include "unpack_memory_io.h"

namespace fuzz {

constexpr size_t kPpmHeaderBytes = 4;
constexpr int kPpmPieces[8] = {0, 16, 32, 48, 256, 4096, 16384, 32768};
constexpr int64_t kPpmLargestDestSize = 0x400000;

inline std::vector<std::string> DecodePpmEntries(const std::vector<std::string>& packed,
                                                 int options, int64_t destSize) {
  MemoryUnpackIo io(std::string(), kPpmPieces[(options >> 3) & 7]);
  Decompressor decoder(io);
  std::vector<std::string> outputs;
  for (size_t i = 0; i < packed.size(); ++i) {
    io.SetPacked(packed[i]);
    io.output.clear();
    decoder.destSize = destSize;
    decoder.Decompress((options & 0x40) ? 36 : 29, i > 0 && (options & 4) != 0);
    outputs.push_back(io.output);
  }
  return outputs;
}

// "" when the input behaved; else what went wrong.
inline std::string RunPpmDecoderInput(const uint8_t* data, size_t size) {
  if (size < 1) return std::string();
  const int options = data[0];
  if (options & 0x80) {
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    ppmw::PpmStreamWriter w;
    w.Header(ppmw::PpmStreamWriter::kReset | (options & 0x1F), 0);
    w.Literals(text);
    w.EndEntry();
    const std::string out = DecodePpmEntries({w.Take()}, 0, static_cast<int64_t>(text.size()))[0];
    if ((options & 0x1F) == 0) return out.empty() ? std::string() : "order 1 decoded data";
    return out == text ? std::string() : "round trip differs";
  }
  if (size < kPpmHeaderBytes) return std::string();
  int64_t destSize = data[1] | data[2] << 8 | data[3] << 16;
  if (destSize > kPpmLargestDestSize) destSize = kPpmLargestDestSize;
  const size_t entries = (options & 3) + 1;
  const size_t payload = size - kPpmHeaderBytes;
  std::vector<std::string> packed;
  for (size_t i = 0; i < entries; ++i) {
    const size_t begin = payload * i / entries, end = payload * (i + 1) / entries;
    packed.emplace_back(reinterpret_cast<const char*>(data + kPpmHeaderBytes + begin), end - begin);
  }
  const std::vector<std::string> first = DecodePpmEntries(packed, options, destSize);
  const std::vector<std::string> second = DecodePpmEntries(packed, options, destSize);
  for (size_t i = 0; i < entries; ++i) {
    if (first[i].size() > static_cast<size_t>(destSize)) return "output past destSize";
    if (first[i] != second[i]) return "two decodings differ";
  }
  return std::string();
}

}  // namespace fuzz
