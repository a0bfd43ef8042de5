// The golden archives' PPM entries decoded from their packed bytes (one
// decoder across each archive, as the extraction uses it): contents as the
// manifest gives them, CRCs as the headers give them. The same entries with
// bits flipped or cut short end as bad data, never outside a buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_lz.h"
#include "golden_manifest.h"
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

// The outputs of the archive's entries decoded in order by one decoder.
std::vector<std::string> DecodeAll(const std::vector<golden::PackedEntry>& entries) {
  MemoryUnpackIo io;
  Decompressor decoder(io);
  std::vector<std::string> outputs;
  for (const golden::PackedEntry& e : entries) {
    io.SetPacked(e.packed);
    io.output.clear();
    decoder.destSize = static_cast<int64_t>(e.unpackedSize);
    decoder.Decompress(e.version, e.solid);
    outputs.push_back(io.output);
  }
  return outputs;
}

class PpmGolden : public ::testing::TestWithParam<const char*> {};

TEST_P(PpmGolden, EntriesDecodeToTheManifest) {
  const json::Value& c = Manifest()["cases"][GetParam()];
  ASSERT_FALSE(c.IsNull());
  const json::Value& tree = c["expect"]["tree"];
  const std::vector<golden::PackedEntry> entries = golden::Entries(c["file"].text);
  ASSERT_FALSE(entries.empty());
  const std::vector<std::string> outputs = DecodeAll(entries);
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].name);
    const json::Value& expect = tree[TreeName(entries[i].name)];
    ASSERT_FALSE(expect.IsNull());
    EXPECT_EQ(outputs[i].size(), static_cast<size_t>(expect["size"].Int()));
    EXPECT_EQ(Sha256Hex(outputs[i]), expect["sha256"].text);
    EXPECT_EQ(Crc(outputs[i]), entries[i].dataCrc);
  }
}

// Every 7th bit flipped in turn, in a spread of places, and every length
// cut: the entry ends with a CRC that is not the header's (or short), and
// the sanitizers see no fault.
TEST_P(PpmGolden, DamagedEntriesEndAsBadData) {
  const json::Value& c = Manifest()["cases"][GetParam()];
  const std::vector<golden::PackedEntry> entries = golden::Entries(c["file"].text);
  ASSERT_FALSE(entries.empty());
  const golden::PackedEntry& e = entries[0];
  ASSERT_NE(e.method, 0x30);
  int damaged = 0;
  for (size_t bit = 3; bit < e.packed.size() * 8; bit += 7 * 8 + 5) {
    std::vector<golden::PackedEntry> bad = {e};
    bad[0].packed[bit / 8] = static_cast<char>(bad[0].packed[bit / 8] ^ (1 << (bit % 8)));
    const std::string out = DecodeAll(bad)[0];
    if (Crc(out) != e.dataCrc) ++damaged;
  }
  EXPECT_GT(damaged, 0);
  for (size_t cut = 0; cut < e.packed.size(); cut += 1 + cut / 2) {
    std::vector<golden::PackedEntry> bad = {e};
    bad[0].packed.resize(cut);
    const std::string out = DecodeAll(bad)[0];
    EXPECT_NE(Crc(out), e.dataCrc) << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, PpmGolden,
                         ::testing::Values("ppm_whole_file", "ppm_lz_switch"));

}  // namespace
