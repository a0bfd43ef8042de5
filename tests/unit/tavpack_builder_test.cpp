// ArchiveBuilder without a process: archives built from memory, taken apart
// with the block walker and their packed data decoded again. Pins what the
// streaming pipeline promises: the bytes do not depend on how the input
// arrives, data larger than the encoder's buffer comes back whole, a file
// that does not get smaller is stored (read a second time), and a solid
// archive never stores.
#include "tavpack/archive_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tavpack/codec/lz_encoder.h"
#include "unit/tavpack_blocks.h"
#include "unpack/decompressor.h"
#include "unpack_memory_io.h"
#include "util/crc32.h"

namespace {

using tavpack::ArchiveBuilder;
using tavpack::ArchiveEntry;
using tavpack::BuildSettings;
using tavpack::CommentPayload;
using tavpack::WriteResult;
using tavpack_test::Block;
using tavpack_test::MemoryOutput;
using tavpack_test::Walk;
using tavpack_test::WalkArchive;

// Hands out its bytes at most piece at a time; may end before its data does
// (a file that shrank) and may refuse to go back.
class PieceInput : public tavpack::InputStream {
 public:
  // piece caps every read, and rewindable decides what Rewind reports.
  PieceInput(const std::vector<uint8_t>* data, size_t piece, bool rewindable = true)
      : data_(data), piece_(piece), rewindable_(rewindable) {}
  int64_t Read(void* buffer, size_t size) override {
    // At most the smallest of size, piece and the bytes left is returned. Ten bytes read with
    // piece 4 come as 4, 4, 2 and then 0, which marks the end.
    size_t n = std::min({size, piece_, data_->size() - at_});
    if (n != 0) std::memcpy(buffer, data_->data() + at_, n);
    at_ += n;
    return static_cast<int64_t>(n);
  }
  bool Rewind() override {
    // The position returns to the start even when Rewind reports failure. The builder sees the
    // false result and, as StoringAfterAllNeedsTheInputOnceMore shows, gives kReadError.
    at_ = 0;
    return rewindable_;
  }

 private:
  // Not owned: the vector must outlive the input.
  const std::vector<uint8_t>* data_;
  size_t piece_;
  bool rewindable_;
  size_t at_ = 0;
};

// Text picked from ten fixed words, so it compresses well and the same seed always gives the same
// bytes. It is cut to exactly size, so the last word may be partial.
std::vector<uint8_t> Text(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"the ", "window ", "block ", "match ", "table ",
                                       "stream ", "header ", "of ", "and ", "volume\n"};
  std::mt19937 random(seed);
  std::vector<uint8_t> out;
  while (out.size() < size) {
    const char* word = kWords[random() % 10];
    out.insert(out.end(), word, word + std::strlen(word));
  }
  out.resize(size);
  return out;
}

// Seeded random bytes, which the encoder cannot make smaller.
std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> out(size);
  for (uint8_t& b : out) b = static_cast<uint8_t>(random());
  return out;
}

// Attributes and time are fixed, so two builds of the same data give identical bytes. size is the
// announced size, which the input need not match.
ArchiveEntry FileEntry(const std::string& name, uint64_t size) {
  ArchiveEntry entry;
  entry.name.bytes.assign(name.begin(), name.end());
  entry.attributes = 0x20;
  entry.modified = TimeRecord{2020, 1, 2, 3, 4, 5, 0, 0, 0};
  entry.size = size;
  return entry;
}

// An archive of files read piece bytes at a time; every step must succeed.
std::vector<uint8_t> Build(const BuildSettings& settings,
                           const std::vector<std::vector<uint8_t>>& files, size_t piece) {
  // Starts with no prefix, no comment and a zero time. stored must equal each file's length,
  // because every input is read to its end.
  MemoryOutput out;
  ArchiveBuilder builder(&out, settings);
  EXPECT_TRUE(builder.Start({}, CommentPayload(), TimeRecord{}));
  for (size_t i = 0; i < files.size(); ++i) {
    PieceInput input(&files[i], piece);
    uint64_t stored = 0;
    EXPECT_EQ(builder.AddFile(FileEntry("f" + std::to_string(i), files[i].size()), &input, nullptr,
                              &stored),
              WriteResult::kOk);
    EXPECT_EQ(stored, files[i].size());
  }
  EXPECT_TRUE(builder.Finish());
  return out.bytes;
}

// Requires a sound chain that ends exactly at the image end and a correct CRC on every header. It
// then keeps only the file blocks, in archive order.
std::vector<Block> FileBlocks(const std::vector<uint8_t>& image) {
  Walk walk = WalkArchive(image);
  EXPECT_EQ(walk.problem, "");
  EXPECT_TRUE(walk.endsExactly);
  std::vector<Block> files;
  for (const Block& block : walk.blocks) {
    EXPECT_TRUE(block.crcOk);
    if (block.type == tav::kBlockFile) files.push_back(block);
  }
  return files;
}

// Each file's data as the archive gives it back: stored data as it is,
// packed data through the decoder (one decoder for the whole archive, as
// solid files need).
std::vector<std::vector<uint8_t>> Contents(const std::vector<uint8_t>& image) {
  std::vector<std::vector<uint8_t>> out;
  MemoryUnpackIo io;
  // A single decoder serves every file, because a solid file's matches may reach into data of
  // earlier files; the output is cleared per file.
  std::unique_ptr<Decompressor> decoder(new Decompressor(io));
  for (const Block& block : FileBlocks(image)) {
    const uint8_t* data = image.data() + block.dataOffset;
    if (block.method == tav::kMethodStored) {
      out.emplace_back(data, data + block.packedSize);
    } else {
      io.output.clear();
      io.SetPacked(std::string(reinterpret_cast<const char*>(data), block.packedSize));
      // destSize tells the decoder how many bytes to produce for this file. The solid flag from
      // the header decides whether earlier data stays in use.
      decoder->destSize = static_cast<int64_t>(block.unpackedSize);
      decoder->Decompress(block.version, (block.flags & tav::kFileSolid) != 0);
      out.emplace_back(io.output.begin(), io.output.end());
    }
    // Each result must have the header's unpacked size and data CRC.
    EXPECT_EQ(out.back().size(), block.unpackedSize);
    EXPECT_EQ(Crc32(out.back().data(), out.back().size()), block.dataCrc);
  }
  return out;
}

BuildSettings Level(int level, bool solid = false) {
  BuildSettings settings;
  settings.level = level;
  settings.solid = solid;
  return settings;
}

// Levels 0 to kBestLevel are each run over large text, a run of zeros, an empty file, a 3-byte
// file and noise, all read in one piece.
TEST(TavpackBuilder, EveryLevelGivesBackItsFiles) {
  std::vector<std::vector<uint8_t>> files = {Text(100000, 1), std::vector<uint8_t>(5000, 0),
                                             {}, Text(3, 2), Noise(20000, 3)};
  for (int level = 0; level <= tavpack::kBestLevel; ++level) {
    SCOPED_TRACE(level);
    std::vector<uint8_t> image = Build(Level(level), files, SIZE_MAX);
    EXPECT_EQ(Contents(image), files);
  }
}

// Reading one byte at a time, or in 4093-byte pieces, must give byte for byte the same archive as
// a single whole read, both solid and not.
TEST(TavpackBuilder, TheBytesDoNotDependOnHowTheInputArrives) {
  std::vector<std::vector<uint8_t>> files = {Text(100000, 4), Noise(5000, 5), Text(30000, 6)};
  for (int level : {1, 3, 4}) {
    for (bool solid : {false, true}) {
      SCOPED_TRACE(std::to_string(level) + (solid ? " solid" : ""));
      std::vector<uint8_t> whole = Build(Level(level, solid), files, SIZE_MAX);
      EXPECT_EQ(Build(Level(level, solid), files, 1), whole);
      EXPECT_EQ(Build(Level(level, solid), files, 4093), whole);
    }
  }
}

TEST(TavpackBuilder, DataFarLargerThanTheEncodersBufferComesBackWhole) {
  // Two slides of the window at least (its buffer holds four windows), with
  // matches that reach back across each slide.
  std::vector<uint8_t> text = Text(3u << 20, 7);
  std::vector<uint8_t> data;
  // Each pass adds 3 MiB of text plus one byte taken from the running size. After 11 passes the
  // data holds 34603019 bytes; after 12 it holds 37748748, which is past 36 MiB, so there are 12
  // copies.
  while (data.size() < (36u << 20)) {
    data.insert(data.end(), text.begin(), text.end());
    data.push_back(static_cast<uint8_t>(data.size()));
  }
  // The data is read in 1 MiB pieces. Its packed size must stay below a quarter of the 37748748
  // input bytes.
  std::vector<uint8_t> image = Build(Level(1), {data}, 1u << 20);
  std::vector<Block> blocks = FileBlocks(image);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_LT(blocks[0].packedSize, data.size() / 4);
  EXPECT_EQ(Contents(image), std::vector<std::vector<uint8_t>>{data});
}

TEST(TavpackBuilder, AFileThatDoesNotShrinkIsStoredAndTheNextFollowsIt) {
  // The 200000 noise bytes do not get smaller, so the first file is stored with a packed size
  // equal to its length. The text after it is still packed and decodes correctly.
  std::vector<std::vector<uint8_t>> files = {Noise(200000, 8), Text(50000, 9)};
  std::vector<uint8_t> image = Build(Level(3), files, 65536);
  std::vector<Block> blocks = FileBlocks(image);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].method, tav::kMethodStored);
  EXPECT_EQ(blocks[0].packedSize, files[0].size());
  EXPECT_NE(blocks[1].method, tav::kMethodStored);
  EXPECT_EQ(Contents(image), files);
}

TEST(TavpackBuilder, StoringAfterAllNeedsTheInputOnceMore) {
  std::vector<uint8_t> noise = Noise(10000, 10);
  MemoryOutput out;
  ArchiveBuilder builder(&out, Level(2));
  ASSERT_TRUE(builder.Start({}, CommentPayload(), TimeRecord{}));
  // This input refuses to rewind. Once the noise proves not to shrink, the builder cannot read it
  // again to store it, so it reports kReadError.
  PieceInput input(&noise, SIZE_MAX, false);
  uint64_t stored = 0;
  EXPECT_EQ(builder.AddFile(FileEntry("noise", noise.size()), &input, nullptr, &stored),
            WriteResult::kReadError);
}

TEST(TavpackBuilder, AShrunkFileKeepsTheSizeItHas) {
  std::vector<uint8_t> text = Text(6000, 11);
  MemoryOutput out;
  ArchiveBuilder builder(&out, Level(3));
  ASSERT_TRUE(builder.Start({}, CommentPayload(), TimeRecord{}));
  PieceInput input(&text, 1000);
  uint64_t stored = 0;
  // The entry announces 10000 bytes, but the input ends at 6000. stored reports 6000, and the
  // archive gives back exactly those bytes.
  EXPECT_EQ(builder.AddFile(FileEntry("text", 10000), &input, nullptr, &stored), WriteResult::kOk);
  EXPECT_EQ(stored, text.size());
  ASSERT_TRUE(builder.Finish());
  EXPECT_EQ(Contents(out.bytes), std::vector<std::vector<uint8_t>>{text});
}

TEST(TavpackBuilder, ASolidArchiveNeverStores) {
  // Even noise is packed in a solid archive, and the solid flag is set on every file except the
  // first.
  std::vector<std::vector<uint8_t>> files = {Noise(30000, 12), Noise(30000, 13), Text(30000, 14)};
  std::vector<uint8_t> image = Build(Level(1, true), files, SIZE_MAX);
  std::vector<Block> blocks = FileBlocks(image);
  ASSERT_EQ(blocks.size(), 3u);
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_NE(blocks[i].method, tav::kMethodStored);
    EXPECT_EQ((blocks[i].flags & tav::kFileSolid) != 0, i > 0);
  }
  EXPECT_EQ(Contents(image), files);
}

TEST(TavpackBuilder, AFailedWriteIsTold) {
  std::vector<uint8_t> text = Text(200000, 15);
  // Writes fail after 20, 200 or 5000 bytes. If Start already fails, that case is skipped;
  // otherwise AddFile must return kWriteError.
  for (size_t failAfter : {20u, 200u, 5000u}) {
    MemoryOutput out(failAfter);
    ArchiveBuilder builder(&out, Level(3));
    bool started = builder.Start({}, CommentPayload(), TimeRecord{});
    if (!started) continue;
    PieceInput input(&text, SIZE_MAX);
    uint64_t stored = 0;
    EXPECT_EQ(builder.AddFile(FileEntry("text", text.size()), &input, nullptr, &stored),
              WriteResult::kWriteError);
  }
}

TEST(TavpackBuilder, ThePrefixAndCommentComeFirst) {
  std::vector<uint8_t> prefix = {'M', 'Z', 1, 2, 3};
  CommentPayload comment;
  std::vector<uint8_t> script = Text(4000, 16);
  comment.bytes = script;
  MemoryOutput out;
  ArchiveBuilder builder(&out, Level(3));
  // Start writes the prefix unchanged, then the archive itself. ArchiveBytes counts only the
  // archive part.
  ASSERT_TRUE(builder.Start(prefix, comment, TimeRecord{2021, 5, 6, 7, 8, 9, 0, 0, 0}));
  ASSERT_TRUE(builder.Finish());
  ASSERT_TRUE(std::equal(prefix.begin(), prefix.end(), out.bytes.begin()));
  EXPECT_EQ(builder.ArchiveBytes(), out.bytes.size() - prefix.size());
  // The walk starts after the prefix. Block 0 is the main header, and block 1 must be the
  // comment's sub-block, packed smaller than the 4000-byte script.
  Walk walk = WalkArchive(out.bytes, prefix.size());
  ASSERT_EQ(walk.problem, "");
  ASSERT_GE(walk.blocks.size(), 3u);
  EXPECT_EQ(walk.blocks[1].type, tav::kBlockSub);
  EXPECT_NE(walk.blocks[1].method, tav::kMethodStored);
  EXPECT_LT(walk.blocks[1].packedSize, script.size());
}

}  // namespace
