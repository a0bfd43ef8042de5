// The golden archives' LZ entries decoded from their packed bytes: contents
// and sizes as the manifest gives them, CRCs as the headers give them, one
// decoder across each archive as the extraction uses it (solid entries go on
// from the entry before). The reference decoder agrees on every one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_lz.h"
#include "golden_manifest.h"
#include "lz_compare.h"
#include "mini_json.h"
#include "sha256.h"
#include "temp_dir.h"
#include "unpack/decompressor.h"
#include "unpack_memory_io.h"
#include "util/crc32.h"

namespace {

using golden::Crc;
using golden::Manifest;
using golden::TreeName;

class LzGolden : public ::testing::TestWithParam<const char*> {};

TEST_P(LzGolden, EntriesDecodeToTheManifest) {
  const json::Value& c = Manifest()["cases"][GetParam()];
  ASSERT_FALSE(c.IsNull());
  const json::Value& tree = c["expect"]["tree"];
  std::vector<golden::PackedEntry> entries = golden::Entries(c["file"].text);
  ASSERT_FALSE(entries.empty());

  MemoryUnpackIo io;
  Decompressor decoder(io);
  std::vector<lzcmp::FileInput> packed;
  int decoded = 0;
  for (const golden::PackedEntry& e : entries) {
    SCOPED_TRACE(e.name);
    const json::Value& expect = tree[TreeName(e.name)];
    ASSERT_FALSE(expect.IsNull());
    if (e.method == 0x30) continue;  // stored: the decoder is not involved
    io.SetPacked(e.packed);
    io.output.clear();
    decoder.destSize = static_cast<int64_t>(e.unpackedSize);
    decoder.Decompress(e.version, e.solid);
    EXPECT_EQ(io.output.size(), static_cast<size_t>(expect["size"].Int()));
    EXPECT_EQ(Sha256Hex(io.output), expect["sha256"].text);
    EXPECT_EQ(Crc(io.output), e.dataCrc);
    lzcmp::FileInput f;
    f.packed = e.packed;
    f.version = e.version;
    f.solid = e.solid;
    f.destSize = static_cast<int64_t>(e.unpackedSize);
    packed.push_back(f);
    ++decoded;
  }
  EXPECT_GT(decoded, 0);
  EXPECT_EQ(lzcmp::CompareDecoders(packed), "");
}

INSTANTIATE_TEST_SUITE_P(Archives, LzGolden,
                         ::testing::Values("lz_literals", "lz_long_matches", "lz_multiblock",
                                           "lz_short_rep", "solid_chain", "zero_length"));

TEST(LzGoldenComment, PackedCommentDecodesToTheScript) {
  const json::Value& c = Manifest()["cases"]["comment_packed"];
  golden::PackedEntry comment;
  ASSERT_TRUE(golden::Comment(c["file"].text, &comment));
  ASSERT_NE(comment.method, 0x30);
  MemoryUnpackIo io(comment.packed);
  Decompressor decoder(io);
  decoder.destSize = static_cast<int64_t>(comment.unpackedSize);
  decoder.Decompress(comment.version, false);
  std::string hex;
  char b[3];
  for (unsigned char ch : io.output) {
    snprintf(b, sizeof(b), "%02x", ch);
    hex += b;
  }
  EXPECT_EQ(hex, c["expect"]["comment_hex"].text);
  EXPECT_EQ(Crc(io.output), comment.dataCrc);
}

// The damaged LZ entry decodes to data whose CRC is not the header's (the
// extraction reports it); both decoders agree on what it decodes to.
TEST(LzGoldenDamage, DamagedEntryFailsItsCrc) {
  std::vector<golden::PackedEntry> entries = golden::Entries("data_crc_error.tav");
  bool seen = false;
  for (const golden::PackedEntry& e : entries) {
    if (e.name != "bad_lz.txt") continue;
    seen = true;
    lzcmp::FileInput f;
    f.packed = e.packed;
    f.version = e.version;
    f.destSize = static_cast<int64_t>(e.unpackedSize);
    std::vector<std::string> outputs;
    ASSERT_EQ(lzcmp::CompareDecoders({f}, &outputs), "");
    EXPECT_NE(Crc(outputs[0]), e.dataCrc);
  }
  EXPECT_TRUE(seen);
}

}  // namespace
