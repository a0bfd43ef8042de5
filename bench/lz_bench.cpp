// LZ decode speed: our decoder, the slow reference decoder of the tests, and
// zlib's inflate on the same output, on the largest golden LZ entry and on
// streams that a small greedy encoder here makes of real files (text and
// machine code), each decoded several times over. Best of several runs;
// megabytes of output per second. The encoder is only good enough to give
// the decoder realistic symbols; its ratio is not tavpack's.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "golden_lz.h"
#include "lz_stream_writer.h"
#include "reference_lz_decoder.h"
#include "unpack/decompressor.h"
#include "unpack/lz_format.h"

namespace {

// Feeds the decoder from a borrowed packed string and keeps only counts of what it writes, so the
// timings hold no copying of output; packed_ is a reference, so the string must outlive the
// SinkIo.
class SinkIo : public UnpackIo {
 public:
  explicit SinkIo(const std::string& packed) : packed_(packed) {}
  int ReadPacked(uint8_t* buffer, int count) override {
    // At the end of the stream a read returns fewer bytes than asked, then 0; at_ never passes the
    // string's size.
    size_t n = std::min(static_cast<size_t>(count), packed_.size() - at_);
    std::copy(packed_.data() + at_, packed_.data() + at_ + n, buffer);
    at_ += n;
    return static_cast<int>(n);
  }
  void WriteUnpacked(const uint8_t* data, size_t size) override {
    written += size;
    // Adds the last byte of each write; an empty write adds 0 rather than reading data[-1].
    check += size ? data[size - 1] : 0;
  }
  // Lets one decoder decode the same stream again; written is not reset, so it keeps growing over
  // the passes.
  void Rewind() { at_ = 0; }
  size_t written = 0;
  unsigned check = 0;

 private:
  const std::string& packed_;
  size_t at_ = 0;
};

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Best time of `runs` runs of `passes` decodes of the stream as one file.
template <typename Decoder>
double TimeDecoder(const std::string& packed, int64_t size, int passes, int runs, bool* ok) {
  double best = 1e30;
  for (int run = 0; run < runs; ++run) {
    SinkIo io(packed);
    // One decoder per run serves all that run's passes, each decoded as a non-solid file of
    // version 29.
    std::unique_ptr<Decoder> decoder(new Decoder(io));
    decoder->destSize = size;
    auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < passes; ++pass) {
      io.Rewind();
      decoder->Decompress(29, false);
    }
    best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
    *ok = io.written == static_cast<size_t>(size) * passes;
  }
  return best;
}

double TimeInflate(const std::string& data, int passes, int runs, size_t* packedSize) {
  // compress2 sets bound to the real compressed size, which uncompress is then given; only the
  // uncompress passes are timed.
  uLongf bound = compressBound(data.size());
  std::vector<Bytef> packed(bound);
  compress2(packed.data(), &bound, reinterpret_cast<const Bytef*>(data.data()), data.size(), 6);
  *packedSize = bound;
  std::vector<Bytef> out(data.size());
  double best = 1e30;
  for (int run = 0; run < runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < passes; ++pass) {
      uLongf outSize = out.size();
      uncompress(out.data(), &outSize, packed.data(), bound);
    }
    best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
  }
  return best;
}

// A small greedy encoder, enough to give the decoder a realistic stream:
// hash chains over 3-byte prefixes, the four old distances tried first,
// code lengths from the symbol counts (Huffman, limited to 15 bits).
struct Op {
  uint32_t length;  // 0: literal
  uint32_t value;   // the literal, or the distance
  int old;          // 0-3: an old distance; -1: a new one
};

// Greedy: at each position it tries the four recent distances, then up to kDepth hash-chain
// candidates, takes the longest, and inserts every position it passes into the chains.
std::vector<Op> FindMatches(const std::string& data) {
  constexpr int kHashBits = 17, kDepth = 24;
  constexpr uint32_t kMaxDistance = 0x3FFF00;
  // head holds the latest position for each hash and chain links each position to the previous one
  // with the same hash; -1 ends a chain.
  std::vector<int32_t> head(1u << kHashBits, -1), chain(data.size(), -1);
  auto hash = [&data](size_t i) {
    uint32_t v = uint8_t(data[i]) | uint8_t(data[i + 1]) << 8 | uint8_t(data[i + 2]) << 16;
    // Multiplies the 3-byte prefix and keeps its top kHashBits bits as the bucket.
    return (v * 2654435761u) >> (32 - kHashBits);
  };
  auto matchLength = [&data](size_t a, size_t b, uint32_t limit) {
    uint32_t n = 0;
    while (n < limit && data[a + n] == data[b + n]) ++n;
    return n;
  };
  std::vector<Op> ops;
  uint32_t old[4] = {0, 0, 0, 0};
  size_t i = 0;
  auto insert = [&](size_t at) {
    if (at + 3 > data.size()) return;
    uint32_t h = hash(at);
    chain[at] = head[h];
    head[h] = static_cast<int32_t>(at);
  };
  while (i < data.size()) {
    // Caps a match at 255 bytes or at the bytes left, so matchLength never reads past the end:
    // with 10 bytes left, limit is 10.
    const uint32_t limit = static_cast<uint32_t>(std::min<size_t>(255, data.size() - i));
    uint32_t bestLength = 0, bestDistance = 0;
    int bestOld = -1;
    for (int k = 0; k < 4; ++k) {
      // A zero slot has never been set, and a distance above i would reach before the data's
      // start.
      if (old[k] == 0 || old[k] > i) continue;
      uint32_t n = matchLength(i, i - old[k], limit);
      if (n >= 2 && n > bestLength) bestLength = n, bestDistance = old[k], bestOld = k;
    }
    if (i + 3 <= data.size()) {
      int depth = kDepth;
      for (int32_t c = head[hash(i)]; c >= 0 && depth-- > 0; c = chain[c]) {
        uint32_t d = static_cast<uint32_t>(i - c);
        // Chain positions only decrease, so once one is too far all later ones are farther too.
        if (d > kMaxDistance) break;
        uint32_t n = matchLength(i, c, limit);
        // Far matches are coded one or two shorter than they are.
        uint32_t shortest = 3 + (d >= 0x2000) + (d >= 0x40000);
        // A new distance must beat the best so far by at least two bytes: after an old-distance
        // match of 4, it needs 6.
        if (n >= shortest && n > bestLength + 1) bestLength = n, bestDistance = d, bestOld = -1;
      }
    }
    // Old distances are taken from length 2; a new one needs at least 3.
    if (bestLength < 2 || (bestOld < 0 && bestLength < 3)) {
      ops.push_back({0, uint8_t(data[i]), -1});
      insert(i++);
      continue;
    }
    ops.push_back({bestLength, bestDistance, bestOld});
    if (bestOld >= 0) {
      // The reused distance moves to the front and those before it shift back one; a new distance
      // pushes out old[3].
      for (int k = bestOld; k > 0; --k) old[k] = old[k - 1];
    } else {
      for (int k = 3; k > 0; --k) old[k] = old[k - 1];
    }
    old[0] = bestDistance;
    for (uint32_t n = 0; n < bestLength; ++n) insert(i++);
  }
  return ops;
}

// Huffman code lengths of at most 15 bits for the counts (0: no code).
std::vector<uint8_t> CodeLengths(std::vector<uint64_t> counts) {
  // Merges the two smallest nodes until one is left; each merge adds one bit to every symbol under
  // the merged node. Symbols with count 0 keep length 0.
  for (;;) {
    std::vector<std::pair<uint64_t, std::vector<int>>> nodes;
    for (size_t s = 0; s < counts.size(); ++s) {
      if (counts[s] != 0) nodes.push_back({counts[s], {static_cast<int>(s)}});
    }
    std::vector<uint8_t> lengths(counts.size(), 0);
    // A lone symbol would get no bits from merging, so it is given length 1.
    if (nodes.size() == 1) lengths[nodes[0].second[0]] = 1;
    while (nodes.size() > 1) {
      std::sort(nodes.begin(), nodes.end(),
                [](const auto& a, const auto& b) { return a.first > b.first; });
      auto a = nodes.back();
      nodes.pop_back();
      auto& b = nodes.back();
      b.first += a.first;
      b.second.insert(b.second.end(), a.second.begin(), a.second.end());
      for (int sym : b.second) ++lengths[sym];
    }
    if (*std::max_element(lengths.begin(), lengths.end()) <= 15) return lengths;
    // Halving, rounded up, keeps every used symbol nonzero while narrowing the counts' spread,
    // which shortens the deepest code; this repeats until all fit in 15 bits.
    for (uint64_t& c : counts) c = c ? (c + 1) / 2 : 0;  // flatten and try again
  }
}

// Counts the symbols each op will use, builds code lengths for the four tables, writes the ops
// with the writer, and only warns when the writer's output differs from the input.
std::string Encode(const std::string& data) {
  std::vector<Op> ops = FindMatches(data);
  static const uint32_t lengthBase[28] = {0,  1,  2,  3,   4,   5,   6,   7,  8,  10,
                                          12, 14, 16, 20,  24,  28,  32,  40, 48, 56,
                                          64, 80, 96, 112, 128, 160, 192, 224};
  // The largest slot whose base is at most n: n = 9 gives slot 8 (base 8, next base 10).
  auto lengthSlot = [](uint32_t n) {
    int k = 27;
    while (lengthBase[k] > n) --k;
    return k;
  };
  std::vector<uint64_t> counts(lzw::kAll, 0);
  // Symbol 256 gets a nonzero count so that it has a code.
  counts[256] = 1;
  for (const Op& op : ops) {
    if (op.length == 0) {
      ++counts[op.value];
    } else if (op.old >= 0) {
      ++counts[259 + op.old];
      ++counts[lzw::kMain + lzw::kDist + lzw::kLow + lengthSlot(op.length - 2)];
    } else {
      uint32_t d = op.value;
      // The far-distance bonus comes off first: length 7 at d = 0x3000 gives 7 - 1 - 3 = 3, slot
      // 3, symbol 274.
      ++counts[271 + lengthSlot(op.length - (d >= 0x2000) - (d >= 0x40000) - 3)];
      const auto& slots = lz::kDistanceSlots;
      // The highest distance slot whose base + 1 is at most d.
      int slot = 59;
      while (slots.base[slot] + 1 > d) --slot;
      ++counts[lzw::kMain + slot];
      // Slots above 9 also use the low four bits of d - 1 - base, counted in the table after the
      // distance table.
      if (slot > 9) ++counts[lzw::kMain + lzw::kDist + ((d - 1 - slots.base[slot]) & 15)];
    }
  }
  std::vector<uint8_t> lengths;
  size_t at = 0;
  // counts holds the four tables back to back in this order; each gets its own code lengths and
  // the results are joined in the same order.
  for (int size : {lzw::kMain, lzw::kDist, lzw::kLow, lzw::kLen}) {
    std::vector<uint8_t> t =
        CodeLengths(std::vector<uint64_t>(counts.begin() + at, counts.begin() + at + size));
    lengths.insert(lengths.end(), t.begin(), t.end());
    at += size;
  }
  lzw::LzStreamWriter w;
  w.BlockHeader(lengths);
  for (const Op& op : ops) {
    if (op.length == 0) {
      w.Literal(static_cast<uint8_t>(op.value));
    } else if (op.old >= 0) {
      w.OldDistance(op.old, op.length);
    } else {
      w.LongMatch(op.length, op.value);
    }
  }
  w.EndFile(true);
  if (w.output != data) fprintf(stderr, "lz_bench: the encoder is wrong\n");
  return w.Bytes();
}

// Returns an empty string when the file cannot be opened.
std::string ReadFileBytes(const std::string& path) {
  std::string out;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) out.append(buffer, n);
    fclose(f);
  }
  return out;
}

void Report(const char* title, const std::string& packed, const std::string& output, int passes) {
  // Output bytes over all passes, so rates are output megabytes per second.
  const double mb = static_cast<double>(output.size()) * passes / 1e6;
  bool okFast = false, okRef = false;
  double fast =
      TimeDecoder<Decompressor>(packed, static_cast<int64_t>(output.size()), passes, 5, &okFast);
  double ref = TimeDecoder<ReferenceLzDecoder>(packed, static_cast<int64_t>(output.size()), passes,
                                               2, &okRef);
  size_t zlibSize = 0;
  double inflate = TimeInflate(output, passes, 5, &zlibSize);
  printf("%s: %zu bytes packed -> %zu bytes, decoded %d times\n", title, packed.size(),
         output.size(), passes);
  printf("  %-28s %8.1f MB/s%s\n", "Decompressor (LZ blocks)", mb / fast, okFast ? "" : "  (WRONG SIZE)");
  printf("  %-28s %8.1f MB/s%s\n", "reference decoder (tests)", mb / ref,
         okRef ? "" : "  (WRONG SIZE)");
  printf("  %-28s %8.1f MB/s  (%zu bytes packed at level 6)\n", "zlib inflate, same output",
         mb / inflate, zlibSize);
}

}  // namespace

int main(int, char** argv) {
  const char* argv0 = argv[0];
  golden::PackedEntry largest;
  for (const char* file : {"lz_literals.tav", "lz_long_matches.tav", "lz_multiblock.tav",
                           "lz_short_rep.tav", "solid_chain.tav"}) {
    for (const golden::PackedEntry& e : golden::Entries(file)) {
      // The largest entry across these files that is not solid and whose method is not 0x30.
      if (e.method != 0x30 && !e.solid && e.unpackedSize > largest.unpackedSize) largest = e;
    }
  }
  // largest stays default-built, with no packed bytes, when no file gave an entry.
  if (largest.packed.empty()) {
    fprintf(stderr, "lz_bench: golden archives not found in %s\n", golden::Dir().c_str());
    return 1;
  }
  // Its output, for zlib.
  std::string output;
  {
    // Unlike SinkIo it keeps the decoded bytes, so zlib gets the same output to compress.
    struct Collect : UnpackIo {
      const std::string& packed;
      std::string out;
      size_t at = 0;
      explicit Collect(const std::string& p) : packed(p) {}
      int ReadPacked(uint8_t* b, int n) override {
        size_t k = std::min(static_cast<size_t>(n), packed.size() - at);
        std::copy(packed.data() + at, packed.data() + at + k, b);
        at += k;
        return static_cast<int>(k);
      }
      void WriteUnpacked(const uint8_t* d, size_t n) override {
        out.append(reinterpret_cast<const char*>(d), n);
      }
    } collect(largest.packed);
    Decompressor decoder(collect);
    decoder.destSize = static_cast<int64_t>(largest.unpackedSize);
    decoder.Decompress(largest.version, false);
    output = collect.out;
  }
  Report(("golden " + largest.name).c_str(), largest.packed, output, 20);

  // The project's own sources as text, and this program as machine code.
  std::string text;
  std::vector<std::string> sources;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(TAV_SOURCE_DIR) + "/src")) {
    if (entry.is_regular_file()) sources.push_back(entry.path().string());
  }
  // Directory order is unspecified; sorting fixes the text, and so its stream, between runs.
  std::sort(sources.begin(), sources.end());
  for (const std::string& path : sources) text += ReadFileBytes(path);
  text += ReadFileBytes(golden::Dir() + "/manifest.json");
  Report("project sources (text)", Encode(text), text, 20);
  std::string binary = ReadFileBytes(argv0);
  Report("this program (x86-64 code)", Encode(binary), binary, 10);
  return 0;
}
