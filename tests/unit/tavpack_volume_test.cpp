// ArchiveBuilder writing into volumes held in memory: every volume is a
// whole archive of at most the volume size, a file's data is cut into parts
// whose headers carry the continuation flags and the CRCs the reader
// checks, and joining the parts gives every file back.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tavpack/archive_builder.h"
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
using tavpack_test::Get16;
using tavpack_test::Walk;
using tavpack_test::WalkArchive;

using Bytes = std::vector<uint8_t>;

class MemoryVolumes : public tavpack::OutputStream {
 public:
  explicit MemoryVolumes(size_t size) : volumes(1), size_(size) {}
  bool Write(const void* data, size_t size) override {
    if (size > Room()) return false;
    Bytes& volume = volumes.back();
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t overlap = std::min(size, volume.size() - at_);
    std::copy(p, p + overlap, volume.begin() + static_cast<std::ptrdiff_t>(at_));
    volume.insert(volume.end(), p + overlap, p + size);
    at_ += size;
    return true;
  }
  bool Seek(uint64_t position) override {
    if (!CanRewrite(position) || position - start_ > volumes.back().size()) return false;
    at_ = static_cast<size_t>(position - start_);
    return true;
  }
  uint64_t Position() const override { return start_ + at_; }
  bool CanRewrite(uint64_t position) const override { return position >= start_; }
  uint64_t Room() const override { return size_ - at_; }
  bool NextVolume() override {
    EXPECT_EQ(at_, volumes.back().size());
    start_ += at_;
    at_ = 0;
    volumes.emplace_back();
    return true;
  }

  std::vector<Bytes> volumes;

 private:
  size_t size_;
  uint64_t start_ = 0;
  size_t at_ = 0;
};

Bytes Noise(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes out(size);
  for (uint8_t& b : out) b = static_cast<uint8_t>(random());
  return out;
}

Bytes Text(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"part ", "volume ", "header ", "next ", "data\n"};
  std::mt19937 random(seed);
  Bytes out;
  while (out.size() < size) {
    std::string word = kWords[random() % 5];
    out.insert(out.end(), word.begin(), word.end());
  }
  out.resize(size);
  return out;
}

BuildSettings Settings(int level, bool solid = false, bool newNames = true) {
  BuildSettings settings;
  settings.level = level;
  settings.solid = solid;
  settings.volumes = true;
  settings.newVolumeNames = newNames;
  return settings;
}

ArchiveEntry FileEntry(size_t index, uint64_t size) {
  ArchiveEntry entry;
  std::string name = "file" + std::to_string(index) + ".bin";
  entry.name.bytes.assign(name.begin(), name.end());
  entry.attributes = 0x20;
  entry.modified = TimeRecord{2021, 5, 6, 7, 8, 9, 0, 0, 0};
  entry.size = size;
  return entry;
}

void Build(MemoryVolumes* out, const BuildSettings& settings, const std::vector<Bytes>& files) {
  ArchiveBuilder builder(out, settings);
  ASSERT_TRUE(builder.Start({}, CommentPayload(), TimeRecord{}));
  for (size_t i = 0; i < files.size(); ++i) {
    tavpack::MemoryInput input(files[i]);
    uint64_t stored = 0;
    ASSERT_EQ(builder.AddFile(FileEntry(i, files[i].size()), &input, nullptr, &stored),
              WriteResult::kOk);
  }
  ASSERT_TRUE(builder.Finish());
  EXPECT_FALSE(builder.VolumeTooSmall());
}

struct Part {
  Block block;
  size_t volume;
  bool lastInVolume;  // nothing but the end block follows
  Bytes data;
};

// Walks every volume as an archive of its own and collects the file parts
// in order.
std::vector<Part> Parts(const MemoryVolumes& out, size_t size, bool newNames) {
  std::vector<Part> parts;
  for (size_t v = 0; v < out.volumes.size(); ++v) {
    SCOPED_TRACE("volume " + std::to_string(v));
    const Bytes& image = out.volumes[v];
    EXPECT_LE(image.size(), size);
    Walk walk = WalkArchive(image);
    EXPECT_EQ(walk.problem, "");
    EXPECT_TRUE(walk.endsExactly);
    if (walk.blocks.size() < 2) continue;
    const Block& main = walk.blocks.front();
    EXPECT_EQ(main.type, tav::kBlockMain);
    EXPECT_TRUE(main.flags & tav::kMainVolume);
    EXPECT_EQ((main.flags & tav::kMainNewVolumeNames) != 0, newNames);
    const Block& end = walk.blocks.back();
    EXPECT_EQ(end.type, tav::kBlockEnd);
    EXPECT_TRUE(end.crcOk);
    EXPECT_EQ((end.flags & tav::kEndNextVolume) != 0, v + 1 < out.volumes.size());
    EXPECT_TRUE(end.flags & tav::kEndHasVolumeNumber);
    EXPECT_EQ(Get16(image, end.offset + tav::kBlockStartSize), v);
    for (size_t b = 1; b + 1 < walk.blocks.size(); ++b) {
      const Block& block = walk.blocks[b];
      EXPECT_TRUE(block.crcOk);
      if (block.type != tav::kBlockFile) continue;
      const uint8_t* data = image.data() + block.dataOffset;
      parts.push_back(Part{block, v, b + 2 == walk.blocks.size(), Bytes(data, data + block.packedSize)});
    }
  }
  return parts;
}

// Joins the parts into files, checking how each part follows the one
// before, and decodes what was packed (one decoder for the whole archive,
// as solid files need).
std::vector<Bytes> Join(const std::vector<Part>& parts) {
  std::vector<Bytes> files;
  MemoryUnpackIo io;
  std::unique_ptr<Decompressor> decoder(new Decompressor(io));
  Bytes packed;
  for (size_t i = 0; i < parts.size(); ++i) {
    const Part& part = parts[i];
    const Block& block = part.block;
    SCOPED_TRACE("part " + std::to_string(i));
    bool continuesInNext = (block.flags & tav::kFileContinuesInNext) != 0;
    bool previousGoesOn = i > 0 && (parts[i - 1].block.flags & tav::kFileContinuesInNext);
    EXPECT_EQ((block.flags & tav::kFileContinuedFromPrev) != 0, previousGoesOn);
    if (previousGoesOn) {
      const Block& before = parts[i - 1].block;
      EXPECT_EQ(block.name, before.name);
      EXPECT_EQ(block.unpackedSize, before.unpackedSize);
      EXPECT_EQ(block.method, before.method);
      EXPECT_EQ(part.volume, parts[i - 1].volume + 1);
    }
    if (continuesInNext) {
      // A part that goes on holds its own packed bytes' CRC, and ends its
      // volume.
      EXPECT_EQ(block.dataCrc, Crc32(part.data.data(), part.data.size()));
      EXPECT_TRUE(part.lastInVolume);
      EXPECT_FALSE(part.data.empty());
    }
    packed.insert(packed.end(), part.data.begin(), part.data.end());
    if (continuesInNext) continue;
    if (block.method == tav::kMethodStored) {
      files.push_back(packed);
    } else {
      io.output.clear();
      io.SetPacked(std::string(packed.begin(), packed.end()));
      decoder->destSize = static_cast<int64_t>(block.unpackedSize);
      decoder->Decompress(block.version, (block.flags & tav::kFileSolid) != 0);
      files.emplace_back(io.output.begin(), io.output.end());
    }
    EXPECT_EQ(files.back().size(), block.unpackedSize);
    EXPECT_EQ(Crc32(files.back().data(), files.back().size()), block.dataCrc);
    packed.clear();
  }
  EXPECT_TRUE(packed.empty());
  return files;
}

size_t SplitFiles(const std::vector<Part>& parts) {
  return static_cast<size_t>(std::count_if(parts.begin(), parts.end(), [](const Part& part) {
    return (part.block.flags & tav::kFileContinuesInNext) != 0;
  }));
}

TEST(TavpackVolumes, StoredFileRunsThroughManyVolumes) {
  std::vector<Bytes> files = {Text(100, 1), Noise(30000, 2), Text(50, 3)};
  MemoryVolumes out(4096);
  Build(&out, Settings(0), files);
  EXPECT_GE(out.volumes.size(), 8u);
  std::vector<Part> parts = Parts(out, 4096, true);
  EXPECT_EQ(Join(parts), files);
  // The large file goes on from every volume but the last, each of which
  // it fills to the byte.
  EXPECT_EQ(SplitFiles(parts), out.volumes.size() - 1);
  for (size_t v = 0; v + 1 < out.volumes.size(); ++v) EXPECT_EQ(out.volumes[v].size(), 4096u);
}

TEST(TavpackVolumes, PackedAndSolidFilesAreSplitToo) {
  std::vector<Bytes> files;
  files.push_back(Text(80000, 4));
  for (uint32_t i = 0; i < 40; ++i) files.push_back(Text(10 + i * 37, 10 + i));
  files.push_back(Noise(9000, 5));
  files.push_back({});
  for (size_t size : {4096, 5001, 20000}) {
    for (bool solid : {false, true}) {
      SCOPED_TRACE(std::to_string(size) + (solid ? " solid" : ""));
      MemoryVolumes out(size);
      Build(&out, Settings(solid ? 5 : 3, solid), files);
      std::vector<Part> parts = Parts(out, size, true);
      EXPECT_GT(SplitFiles(parts), 0u);
      EXPECT_EQ(Join(parts), files);
    }
  }
}

TEST(TavpackVolumes, ManySmallFilesNeverCutAHeader) {
  std::vector<Bytes> files;
  for (uint32_t i = 0; i < 300; ++i) files.push_back(Noise(i % 41, i));
  MemoryVolumes out(4096);
  Build(&out, Settings(0), files);
  EXPECT_GT(out.volumes.size(), 3u);
  // Parts walks each volume whole: no header runs over a volume's end.
  EXPECT_EQ(Join(Parts(out, 4096, true)), files);
}

TEST(TavpackVolumes, OldNamesLeaveTheNewNamesFlagOut) {
  std::vector<Bytes> files = {Noise(10000, 6)};
  MemoryVolumes out(4096);
  Build(&out, Settings(0, false, false), files);
  EXPECT_EQ(Join(Parts(out, 4096, false)), files);
}

TEST(TavpackVolumes, AFileStoredInsteadRunsOnIntoTheNextVolumes) {
  // Data that does not get smaller: its stream is refused before it leaves
  // the volume its header is in, and the file is stored from there, over
  // as many volumes as it takes.
  std::vector<Bytes> files = {Noise(2000, 7), Noise(200000, 8)};
  MemoryVolumes out(4096);
  Build(&out, Settings(3), files);
  std::vector<Part> parts = Parts(out, 4096, true);
  ASSERT_GT(parts.size(), 40u);
  for (const Part& part : parts) EXPECT_EQ(part.block.method, tav::kMethodStored);
  EXPECT_EQ(Join(parts), files);
}

TEST(TavpackVolumes, WhatMustFitTheFirstVolumeIsChecked) {
  {
    MemoryVolumes out(4096);
    ArchiveBuilder builder(&out, Settings(0));
    EXPECT_FALSE(builder.Start(Bytes(4097, 0x90), CommentPayload(), TimeRecord{}));
    EXPECT_TRUE(builder.VolumeTooSmall());
    EXPECT_TRUE(out.volumes.back().empty());
  }
  {
    // The prefix fits, the marker, main header and end block do not.
    MemoryVolumes out(4096);
    ArchiveBuilder builder(&out, Settings(0));
    EXPECT_FALSE(builder.Start(Bytes(4070, 0x90), CommentPayload(), TimeRecord{}));
    EXPECT_TRUE(builder.VolumeTooSmall());
  }
  {
    // The reader looks for the comment in the first volume only.
    MemoryVolumes out(4096);
    ArchiveBuilder builder(&out, Settings(0));
    CommentPayload comment;
    comment.bytes = Noise(4050, 9);
    EXPECT_FALSE(builder.Start({}, comment, TimeRecord{}));
    EXPECT_TRUE(builder.VolumeTooSmall());
    EXPECT_EQ(out.volumes.size(), 1u);
  }
  {
    MemoryVolumes out(4096);
    ArchiveBuilder builder(&out, Settings(0));
    CommentPayload comment;
    comment.bytes = Noise(3000, 10);
    EXPECT_TRUE(builder.Start(Bytes(1000, 0x90), comment, TimeRecord{}));
    EXPECT_FALSE(builder.VolumeTooSmall());
  }
}

}  // namespace
