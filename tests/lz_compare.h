// Runs the fast decoder and the reference decoder side by side over the same
// files and tells where they differ: output, hand-overs, reads, the point
// where each stopped, and the state left for the next file.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "reference_lz_decoder.h"
#include "unpack/decompressor.h"
#include "unpack_memory_io.h"

namespace lzcmp {

struct FileInput {
  std::string packed;
  int version = 29;
  bool solid = false;
  int64_t destSize = 0x7FFFFFFF00000000ll;
  int piece = 0;        // ReadPacked delivers at most this much per call (0: all)
  long failAfter = -1;  // ReadPacked fails after this many bytes
};

template <typename T>
std::string Differ(const char* what, size_t file, const T& fast, const T& reference) {
  if (fast == reference) return std::string();
  return "file " + std::to_string(file) + ": " + what + " differs";
}

// "" when both decoders agree on every file; else what differs first.
// outputs, when given, receives the fast decoder's output of each file.
inline std::string CompareDecoders(const std::vector<FileInput>& files,
                                   std::vector<std::string>* outputs = nullptr) {
  MemoryUnpackIo fastIo, refIo;
  std::unique_ptr<Decompressor> fast(new Decompressor(fastIo));
  std::unique_ptr<ReferenceLzDecoder> ref(new ReferenceLzDecoder(refIo));
  for (size_t i = 0; i < files.size(); ++i) {
    const FileInput& f = files[i];
    fastIo = MemoryUnpackIo(f.packed, f.piece);
    refIo = MemoryUnpackIo(f.packed, f.piece);
    fastIo.FailAfter(f.failAfter);
    refIo.FailAfter(f.failAfter);
    fast->destSize = ref->destSize = f.destSize;
    fast->Decompress(f.version, f.solid);
    ref->Decompress(f.version, f.solid);
    if (outputs != nullptr) outputs->push_back(fastIo.output);
    std::string d;
    if (!(d = Differ("output", i, fastIo.output, refIo.output)).empty()) return d;
    if (!(d = Differ("hand-over sizes", i, fastIo.writes, refIo.writes)).empty()) return d;
    if (!(d = Differ("read requests", i, fastIo.requests, refIo.requests)).empty()) return d;
    const BitReader& in = fast->Input();
    const LzWindow& w = fast->Window();
    if (!(d = Differ("input position", i, in.Position(), ref->position)).empty()) return d;
    if (!(d = Differ("bit offset", i, in.BitOffset(), ref->bitOffset)).empty()) return d;
    if (!(d = Differ("data end", i, in.DataEnd(), ref->dataEnd)).empty()) return d;
    if (!(d = Differ("fill position", i, w.FillPos(), ref->fillPos)).empty()) return d;
    if (!(d = Differ("write position", i, w.WritePos(), ref->writePos)).empty()) return d;
    if (!(d = Differ("written size", i, w.WrittenSize(), ref->writtenSize)).empty()) return d;
    if (!(d = Differ("tables valid", i, fast->TablesValid(), ref->tablesValid)).empty()) return d;
    if (memcmp(w.Data(), ref->Window().data(), ref->Window().size()) != 0) {
      return "file " + std::to_string(i) + ": window differs";
    }
  }
  return std::string();
}

}  // namespace lzcmp
