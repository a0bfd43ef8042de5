// The fast decoder against the reference decoder on damaged input: golden
// streams with flipped bits, overwritten, inserted or deleted bytes, cut
// short at many points; valid headers followed by random bits; random bytes.
// Both must produce the same output, hand it over in the same pieces, read
// the same, stop at the same point and leave the same state. Under the
// sanitizers this also shows that no input makes either leave its buffers,
// and every case ending shows that none makes them hang.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "golden_lz.h"
#include "lz_compare.h"
#include "lz_stream_writer.h"

namespace {

struct Stream {
  std::string name;
  std::vector<lzcmp::FileInput> files;  // a solid chain, or one file
};

// The packed entries of the golden archives, each archive one chain.
const std::vector<Stream>& GoldenStreams() {
  static std::vector<Stream> streams = [] {
    std::vector<Stream> out;
    for (const char* file : {"lz_literals.tav", "lz_long_matches.tav", "lz_multiblock.tav",
                             "lz_short_rep.tav", "solid_chain.tav"}) {
      Stream s;
      s.name = file;
      for (const golden::PackedEntry& e : golden::Entries(file)) {
        if (e.method == 0x30) continue;
        lzcmp::FileInput f;
        f.packed = e.packed;
        f.version = e.version;
        f.solid = e.solid;
        f.destSize = static_cast<int64_t>(e.unpackedSize);
        s.files.push_back(f);
      }
      out.push_back(s);
    }
    return out;
  }();
  return streams;
}

std::string Mutate(std::string s, std::mt19937& rng) {
  auto pick = [&rng](size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng);
  };
  int edits = 1 + static_cast<int>(pick(4));
  for (int i = 0; i < edits && !s.empty(); ++i) {
    switch (pick(5)) {
      case 0:
      case 1:
        s[pick(s.size())] ^= static_cast<char>(1 << pick(8));
        break;
      case 2:
        s[pick(s.size())] = static_cast<char>(rng());
        break;
      case 3:
        s.insert(pick(s.size() + 1), 1 + pick(20), static_cast<char>(rng()));
        break;
      default:
        s.erase(pick(s.size()), 1 + pick(20));
    }
  }
  return s;
}

TEST(LzDifferential, GoldenStreamsWithDamage) {
  std::mt19937 rng(1);
  for (const Stream& s : GoldenStreams()) {
    ASSERT_FALSE(s.files.empty()) << s.name;
    ASSERT_EQ(lzcmp::CompareDecoders(s.files), "") << s.name;
    for (int round = 0; round < 30; ++round) {
      std::vector<lzcmp::FileInput> files = s.files;
      size_t which = std::uniform_int_distribution<size_t>(0, files.size() - 1)(rng);
      files[which].packed = Mutate(files[which].packed, rng);
      if (round % 3 == 0) files[which].destSize = rng() % 100000;
      if (round % 4 == 0) files[which].piece = 16 * (1 + static_cast<int>(rng() % 64));
      ASSERT_EQ(lzcmp::CompareDecoders(files), "") << s.name << " round " << round;
    }
  }
}

TEST(LzDifferential, GoldenStreamsCutShort) {
  for (const Stream& s : GoldenStreams()) {
    const lzcmp::FileInput& whole = s.files.front();
    const size_t size = whole.packed.size();
    std::vector<size_t> cuts;
    for (size_t i = 0; i < 30 && i <= size; ++i) cuts.push_back(i);         // the header
    for (size_t i = 0; i < 30 && i <= size; ++i) cuts.push_back(size - i);  // the end
    for (size_t i = 1; i < 16; ++i) cuts.push_back(size * i / 16);          // between
    for (size_t cut : cuts) {
      lzcmp::FileInput f = whole;
      f.packed.resize(cut);
      std::vector<lzcmp::FileInput> files = {f};
      // A solid follower shows the state the cut file left.
      if (s.files.size() > 1) files.push_back(s.files[1]);
      ASSERT_EQ(lzcmp::CompareDecoders(files), "") << s.name << " cut at " << cut;
    }
  }
}

TEST(LzDifferential, ValidHeadersThenRandomBits) {
  std::mt19937 rng(2);
  for (int round = 0; round < 150; ++round) {
    lzw::LzStreamWriter w;
    w.BlockHeader(round % 3 == 0 ? lzw::FlatLengths() : lzw::RandomLengths(rng));
    std::string packed = w.Bytes();
    size_t extra = 16 + rng() % 3000;
    for (size_t i = 0; i < extra; ++i) packed += static_cast<char>(rng());
    lzcmp::FileInput f;
    f.packed = packed;
    f.destSize = round % 2 ? 0x7FFFFFFF00000000ll : static_cast<int64_t>(rng() % 200000);
    lzcmp::FileInput again = f;
    again.solid = true;
    ASSERT_EQ(lzcmp::CompareDecoders({f, again}), "") << "round " << round;
  }
}

TEST(LzDifferential, RandomBytes) {
  std::mt19937 rng(3);
  for (int round = 0; round < 200; ++round) {
    std::string packed(rng() % 2000, '\0');
    for (char& c : packed) c = static_cast<char>(rng());
    // Mostly LZ headers: a set top bit is a PPM block.
    if (!packed.empty() && round % 4 != 0) packed[0] = static_cast<char>(packed[0] & 0x7F);
    lzcmp::FileInput f;
    f.packed = packed;
    f.destSize = static_cast<int64_t>(rng() % 5000000);
    f.solid = round % 5 == 0;
    ASSERT_EQ(lzcmp::CompareDecoders({f, f}), "") << "round " << round;
  }
}

}  // namespace
