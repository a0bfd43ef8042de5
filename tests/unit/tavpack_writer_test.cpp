/*
 * Tests ArchiveWriter and the header builders it uses. Header tests build main, end and file
 * headers directly and check fields, flags and the 16-bit header CRC byte by byte; time tests
 * check EncodeModificationTime. Archive tests drive a writer through WriteStart, then
 * WriteComment, WriteFile, WriteDirectory or WritePackedFile, then WriteEnd, into a MemoryOutput.
 * They compare the bytes with golden archives made by another writer, or walk them back with
 * WalkArchive. MemoryInput hands data out in uneven pieces and can fail at an offset, and a
 * MemoryOutput given a count is used to cause write failures.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tavpack/format/archive_writer.h"
#include "tavpack/format/time_encoding.h"
#include "unit/tavpack_blocks.h"

namespace {

using tavpack::ArchiveEntry;
using tavpack::ArchiveWriter;
using tavpack::CommentPayload;
using tavpack::FileHeader;
using tavpack::NameField;
using tavpack::WriteResult;
using tavpack_test::Block;
using tavpack_test::MemoryOutput;
using tavpack_test::Bytes;
using tavpack_test::Walk;
using tavpack_test::WalkArchive;

// Hands out its bytes in uneven pieces; may fail at a given offset.
class MemoryInput : public tavpack::InputStream {
 public:
  // failAt defaults to SIZE_MAX, so by default reads never fail.
  explicit MemoryInput(std::vector<uint8_t> data, size_t failAt = SIZE_MAX)
      : data_(std::move(data)), failAt_(failAt) {}
  int64_t Read(void* buffer, size_t size) override {
    // Once the position reaches failAt every read returns -1; bytes before it are handed out
    // normally, so the writer has already copied some data when the error comes.
    if (at_ >= failAt_) return -1;
    // The piece size moves between 7919 and 12014 bytes (7919 plus at % 4096) as the position
    // grows, so reads don't line up with any fixed buffer size; once all data is handed out the
    // piece is 0.
    size_t piece = std::min({size, data_.size() - at_, static_cast<size_t>(7919 + at_ % 4096)});
    std::memcpy(buffer, data_.data() + at_, piece);
    at_ += piece;
    return static_cast<int64_t>(piece);
  }

 private:
  std::vector<uint8_t> data_;
  size_t failAt_;
  size_t at_ = 0;
};

class CountingObserver : public tavpack::CopyObserver {
 public:
  // Adds up the byte counts the writer reports while copying, so a test can compare the total with
  // the data it supplied.
  void OnCopied(uint64_t bytes) override { total += bytes; }
  uint64_t total = 0;
};


// Wraps a byte string as a name field without setting its unicode flag.
NameField Narrow(const char* name) {
  NameField field;
  field.bytes = Bytes(name);
  return field;
}

// Builds a file entry with the given name, attributes, time and announced size; isDirectory stays
// at its default, and callers set it where they need a folder.
ArchiveEntry FileEntry(const char* name, uint32_t attributes, const TimeRecord& time,
                       uint64_t size) {
  ArchiveEntry entry;
  entry.name = Narrow(name);
  entry.attributes = attributes;
  entry.modified = time;
  entry.size = size;
  return entry;
}

// Reads a golden archive from TAV_GOLDEN_DIR; an empty result fails the test here, and the
// caller's own checks follow.
std::vector<uint8_t> Golden(const char* name) {
  std::vector<uint8_t> bytes =
      tavpack_test::ReadFileBytes(std::string(TAV_GOLDEN_DIR) + "/" + name);
  EXPECT_FALSE(bytes.empty()) << "golden archive " << name << " not found";
  return bytes;
}

// Assumes at + size lies inside bytes; callers pass offsets taken from a walked archive.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t at, size_t size) {
  return std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + size);
}

// A block's data starts at dataOffset, right after its header, and runs for packedSize bytes.
std::vector<uint8_t> DataOf(const std::vector<uint8_t>& image, const Block& block) {
  return Slice(image, block.dataOffset, block.packedSize);
}

// ---- Headers --------------------------------------------------------------------------

TEST(TavpackHeaders, MainAndEndHeadersMatchAnIndependentWriter) {
  // The bytes an independent implementation writes for a main header with no
  // flags and for a plain end block.
  const std::vector<uint8_t> main = {0xcf, 0x90, 0x73, 0x00, 0x00, 0x0d, 0x00,
                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  // BuildMainHeader and BuildEndHeader take no arguments, so their output must match these tables
  // byte for byte.
  const std::vector<uint8_t> end = {0x04, 0xb0, 0x7b, 0x00, 0x00, 0x07, 0x00};
  EXPECT_EQ(tavpack::BuildMainHeader(), main);
  EXPECT_EQ(tavpack::BuildEndHeader(), end);
}

TEST(TavpackHeaders, FileHeaderFieldsAndCrc) {
  FileHeader h;
  h.packedSize = h.unpackedSize = 0x01020304;
  h.dataCrc = 0xA1B2C3D4;
  h.dosTime = 0x204618E5;
  h.name = Narrow("dir\\file.txt");
  h.attributes = 0x21;
  std::vector<uint8_t> bytes = tavpack::BuildFileHeader(h);
  // 32 fixed bytes plus the 12-byte name "dir\file.txt" (the escape is one backslash in the data).
  ASSERT_EQ(bytes.size(), 32u + 12u);
  using tavpack_test::Get16;
  using tavpack_test::Get32;
  // The first two bytes hold the low 16 bits of the CRC-32 of everything after them, so a change
  // to any field changes them too.
  EXPECT_EQ(Get16(bytes, 0), Crc32(bytes.data() + 2, bytes.size() - 2) & 0xFFFF);
  EXPECT_EQ(bytes[2], 0x74);
  EXPECT_EQ(Get16(bytes, 3), 0u);
  // Offset 5 holds the whole header length, 44 here.
  EXPECT_EQ(Get16(bytes, 5), bytes.size());
  EXPECT_EQ(Get32(bytes, 7), 0x01020304u);
  EXPECT_EQ(Get32(bytes, 11), 0x01020304u);
  EXPECT_EQ(bytes[15], 2);  // the Windows host keeps the attributes
  EXPECT_EQ(Get32(bytes, 16), 0xA1B2C3D4u);
  EXPECT_EQ(Get32(bytes, 20), 0x204618E5u);
  EXPECT_EQ(bytes[24], 29);
  EXPECT_EQ(bytes[25], 0x30);
  // Offset 26 holds the name length, 12; the attributes follow at 28 and the name at 32.
  EXPECT_EQ(Get16(bytes, 26), 12u);
  EXPECT_EQ(Get32(bytes, 28), 0x21u);
  EXPECT_EQ(Slice(bytes, 32, 12), Bytes("dir\\file.txt"));
}

TEST(TavpackHeaders, FlagsFollowTheFields) {
  // Each row gives a header's size, kind and options, with the flag word and the count of extra
  // size bytes expected.
  struct Case {
    uint64_t size;
    bool directory;
    bool unicode;
    bool extTimes;
    uint16_t flags;
    size_t highFieldsBytes;
  } cases[] = {
      {0, false, false, false, 0x0000, 0},
      {0, true, false, false, 0x00E0, 0},
      {5, false, true, false, 0x0200, 0},
      {5, false, false, true, 0x1000, 0},
      {0xFFFFFFFEull, false, false, false, 0x0000, 0},
      // 0xFFFFFFFF in the low field alone would mean "size not known".
      {0xFFFFFFFFull, false, false, false, 0x0100, 8},
      {0x100000000ull, false, false, false, 0x0100, 8},
      {0x2345678901ull, true, true, true, 0x13E0, 8},
  };
  for (const Case& c : cases) {
    FileHeader h;
    h.packedSize = h.unpackedSize = c.size;
    h.directory = c.directory;
    h.name = Narrow("n");
    h.name.unicode = c.unicode;
    // Any non-empty extTimes sets its flag; its bytes follow the name.
    if (c.extTimes) h.extTimes = {0x00, 0x80};
    std::vector<uint8_t> bytes = tavpack::BuildFileHeader(h);
    SCOPED_TRACE(c.size);
    EXPECT_EQ(tavpack_test::Get16(bytes, 3), c.flags);
    // For the last row: 32 fixed bytes, 8 high size bytes, the one-byte name and 2 time bytes make
    // 43.
    ASSERT_EQ(bytes.size(), 32 + c.highFieldsBytes + 1 + h.extTimes.size());
    EXPECT_EQ(tavpack_test::Get32(bytes, 7), static_cast<uint32_t>(c.size));
    if (c.highFieldsBytes != 0) {
      // The high 32 bits of the packed and unpacked sizes sit at 32 and 36, before the name; for
      // 0x2345678901 both hold 0x23.
      EXPECT_EQ(tavpack_test::Get32(bytes, 32), static_cast<uint32_t>(c.size >> 32));
      EXPECT_EQ(tavpack_test::Get32(bytes, 36), static_cast<uint32_t>(c.size >> 32));
    }
    // The name moves back by the width of the high fields.
    EXPECT_EQ(bytes[32 + c.highFieldsBytes], 'n');
    EXPECT_EQ(tavpack_test::Get16(bytes, 0), Crc32(bytes.data() + 2, bytes.size() - 2) & 0xFFFF);
  }
}

// The table shows that a file's stored value always has 0x20 and loses 0x80 and 0x08 (0x0F gives
// 0x27), while a folder loses 0x20 and 0x400 (0x416 gives 0x16).
TEST(TavpackHeaders, ArchivedAttributes) {
  struct Case {
    uint32_t found;
    bool directory;
    uint32_t stored;
  } cases[] = {
      {0x00, false, 0x20}, {0x80, false, 0x20}, {0x01, false, 0x21}, {0x27, false, 0x27},
      {0x0F, false, 0x27},  // never the volume-label bit
      {0x10, true, 0x10},  {0x11, true, 0x11},  {0x30, true, 0x10},  {0x416, true, 0x16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tavpack::ArchivedAttributes(c.found, c.directory), c.stored) << c.found;
  }
}

// ---- Times ----------------------------------------------------------------------------

TEST(TavpackTimes, ModificationTimeEncoding) {
  // Each row gives a time, the 32-bit MS-DOS time it must encode to, the extended-time bytes
  // expected, and whether it had to be clamped into range. MS-DOS times keep only even seconds, so
  // second 31 shares its MS-DOS time with 30 and the odd second shows up in the extended bytes.
  // The table writes remainder bytes lowest first, leaving out zero low bytes: 0x201000 gives 0x10
  // 0x20, while 0x000500 keeps 0x05 0x00. Times before 1980 or after 2107 are clamped to the ends
  // of the range, with no extended bytes.
  struct Case {
    TimeRecord time;
    uint32_t dosTime;
    std::vector<uint8_t> ext;
    bool clamped;
  } cases[] = {
      {MakeTimeRecord(2011, 6, 15, 10, 20, 30), 0x3ECF528F, {}, false},
      {MakeTimeRecord(2011, 6, 15, 10, 20, 31), 0x3ECF528F, {0x00, 0xC0}, false},
      {MakeTimeRecord(2011, 6, 15, 10, 20, 31, 0x030201), 0x3ECF528F, {0x00, 0xF0, 0x01, 0x02, 0x03}, false},
      {MakeTimeRecord(2011, 6, 15, 10, 20, 30, 0x070000), 0x3ECF528F, {0x00, 0x90, 0x07}, false},
      {MakeTimeRecord(2011, 6, 15, 10, 20, 30, 0x201000), 0x3ECF528F, {0x00, 0xA0, 0x10, 0x20}, false},
      {MakeTimeRecord(2011, 6, 15, 10, 20, 30, 0x000500), 0x3ECF528F, {0x00, 0xA0, 0x05, 0x00}, false},
      {MakeTimeRecord(2011, 6, 15, 10, 20, 30, 9999999), 0x3ECF528F, {0x00, 0xB0, 0x7F, 0x96, 0x98}, false},
      {MakeTimeRecord(1980, 1, 1, 0, 0, 0), 0x00210000, {}, false},
      {MakeTimeRecord(1979, 12, 31, 23, 59, 59, 5), 0x00210000, {}, true},
      {MakeTimeRecord(1601, 1, 1, 0, 0, 0), 0x00210000, {}, true},
      {MakeTimeRecord(2107, 12, 31, 23, 59, 59, 9999999), 0xFF9FBF7D, {0x00, 0xF0, 0x7F, 0x96, 0x98}, false},
      {MakeTimeRecord(2108, 1, 1, 0, 0, 0), 0xFF9FBF7D, {}, true},
  };
  for (const Case& c : cases) {
    tavpack::EncodedTime encoded = tavpack::EncodeModificationTime(c.time);
    // Many rows share a date, so the trace shows year, second and remainder to tell them apart.
    SCOPED_TRACE(std::to_string(c.time.year) + "/" + std::to_string(c.time.second) + "/" +
                 std::to_string(c.time.remainder));
    EXPECT_EQ(encoded.dosTime, c.dosTime);
    EXPECT_EQ(encoded.extTimes, c.ext);
    EXPECT_EQ(encoded.clamped, c.clamped);
  }
}

// ---- Whole archives against an independent writer ---------------------------------------

TEST(TavpackWriter, CommentArchivesMatchTheGoldenBytes) {
  struct Case {
    const char* file;
    bool utf16;
  } cases[] = {{"comment_stored.tav", false}, {"comment_utf16.tav", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> golden = Golden(c.file);
    Walk walk = WalkArchive(golden);
    // Each golden comment archive walks as four blocks: main header, comment, the one file, and
    // end.
    ASSERT_EQ(walk.blocks.size(), 4u);
    CommentPayload comment;
    // The comment bytes are taken from the golden archive itself, so the test checks only how the
    // writer frames them.
    comment.bytes = DataOf(golden, walk.blocks[1]);
    comment.utf16 = c.utf16;

    MemoryOutput out;
    ArchiveWriter writer(&out);
    ASSERT_TRUE(writer.WriteStart());
    ASSERT_TRUE(writer.WriteComment(comment, MakeTimeRecord(2017, 4, 14, 11, 17, 24)));
    MemoryInput data(Bytes("x"));
    uint64_t stored = 0;
    ASSERT_EQ(writer.WriteFile(FileEntry("x.txt", 0x20, MakeTimeRecord(1996, 2, 6, 3, 7, 10), 1), &data,
                               nullptr, &stored),
              WriteResult::kOk);
    ASSERT_TRUE(writer.WriteEnd());
    // The whole output, from the first byte on, must match the golden archive.
    EXPECT_EQ(out.bytes, golden);
  }
}

TEST(TavpackWriter, StoredFilesMatchTheGoldenBytes) {
  std::vector<uint8_t> golden = Golden("stored_basic.tav");
  Walk walk = WalkArchive(golden);
  ASSERT_EQ(walk.blocks.size(), 5u);
  const ArchiveEntry entries[] = {
      FileEntry("hello.txt", 0x20, MakeTimeRecord(1996, 2, 6, 3, 7, 10), 15),
      FileEntry("data.bin", 0x21, MakeTimeRecord(1997, 3, 11, 6, 14, 22), 3000),
      FileEntry("docs\\readme.txt", 0x20, MakeTimeRecord(1998, 4, 16, 9, 21, 32), 2000),
  };
  MemoryOutput out;
  ArchiveWriter writer(&out);
  ASSERT_TRUE(writer.WriteStart());
  CountingObserver observer;
  for (size_t i = 0; i < 3; ++i) {
    // Each file's data is taken from the matching golden block, so only the headers depend on the
    // writer.
    MemoryInput data(DataOf(golden, walk.blocks[i + 1]));
    uint64_t stored = 0;
    ASSERT_EQ(writer.WriteFile(entries[i], &data, &observer, &stored), WriteResult::kOk);
    EXPECT_EQ(stored, entries[i].size);
  }
  ASSERT_TRUE(writer.WriteEnd());
  // The observer total is the sum of the three sizes, 5015.
  EXPECT_EQ(observer.total, 15u + 3000u + 2000u);
  // That writer put flags and filler into its main header, which the reader
  // ignores; everything after it must be the same.
  ASSERT_EQ(out.bytes.size(), golden.size());
  EXPECT_EQ(Slice(out.bytes, 20, out.bytes.size() - 20), Slice(golden, 20, golden.size() - 20));
}

// Single blocks of the golden archives that this writer would write the same.
TEST(TavpackWriter, DirectoryAndTimeHeadersMatchTheGoldenBytes) {
  struct Case {
    const char* file;
    const char* name;
    bool directory;
    uint32_t attributes;
    TimeRecord time;
  } cases[] = {
      {"directories.tav", "top\\sub", true, 0x30, MakeTimeRecord(1997, 3, 11, 6, 14, 22)},
      {"directories.tav", "empty", true, 0x12, MakeTimeRecord(2000, 6, 26, 15, 35, 54)},
      {"directories.tav", "implicit\\deep", true, 0x11, MakeTimeRecord(2004, 10, 18, 3, 3, 38)},
      {"directories.tav", "later\\f3.txt", false, 0x20, MakeTimeRecord(2002, 8, 8, 21, 49, 16)},
      {"ext_times.tav", "f000.txt", false, 0x20, MakeTimeRecord(2011, 6, 15, 10, 20, 31, 197121)},
      {"ext_times.tav", "9000.txt", false, 0x20, MakeTimeRecord(2011, 6, 15, 10, 20, 30, 458752)},
      {"ext_times.tav", "a000.txt", false, 0x20, MakeTimeRecord(2011, 6, 15, 10, 20, 30, 2101248)},
      {"ext_times.tav", "extdir", true, 0x10, MakeTimeRecord(1996, 2, 6, 3, 7, 11, 1280)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> golden = Golden(c.file);
    Walk walk = WalkArchive(golden);
    // The last block whose name matches wins.
    const Block* block = nullptr;
    for (const Block& b : walk.blocks) {
      if (b.name == Bytes(c.name)) block = &b;
    }
    ASSERT_NE(block, nullptr);
    std::vector<uint8_t> data = DataOf(golden, *block);
    // The announced size is the length of the golden block's data.
    ArchiveEntry entry = FileEntry(c.name, c.attributes, c.time, data.size());
    entry.isDirectory = c.directory;

    MemoryOutput out;
    ArchiveWriter writer(&out);
    uint64_t stored = 0;
    // The input is built for both kinds of entry but read only for files.
    MemoryInput input(data);
    if (c.directory) {
      ASSERT_TRUE(writer.WriteDirectory(entry));
    } else {
      ASSERT_EQ(writer.WriteFile(entry, &input, nullptr, &stored), WriteResult::kOk);
    }
    // No WriteStart was called, so the output is just this block: its golden header plus its data,
    // starting at the block's offset.
    EXPECT_EQ(out.bytes, Slice(golden, block->offset, block->headerSize + data.size()));
  }
}

// ---- Data paths -----------------------------------------------------------------------

std::vector<uint8_t> Pattern(size_t size) {
  // A linear congruential generator with multiplier 1103515245 and increment 12345, seeded with
  // 12345; each byte is bits 16 to 23 of the state, so the data is varied and the same on every
  // run.
  std::vector<uint8_t> bytes(size);
  uint32_t x = 12345;
  for (uint8_t& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return bytes;
}

TEST(TavpackWriter, DataOverSeveralChunksReadsBack) {
  // Empty, one byte, just under 1 MiB, exactly 1 MiB, and 5 << 19 + 17 = 2621457 bytes, so copying
  // crosses and meets chunk ends in every way.
  const size_t sizes[] = {0, 1, (1u << 20) - 1, 1u << 20, (5u << 19) + 17};
  MemoryOutput out;
  ArchiveWriter writer(&out);
  ASSERT_TRUE(writer.WriteStart());
  CountingObserver observer;
  for (size_t size : sizes) {
    MemoryInput data(Pattern(size));
    uint64_t stored = 0;
    std::string name = "f" + std::to_string(size);
    ASSERT_EQ(writer.WriteFile(FileEntry(name.c_str(), 0x20, MakeTimeRecord(2001, 1, 1, 1, 1, 1), size),
                               &data, &observer, &stored),
              WriteResult::kOk);
    EXPECT_EQ(stored, size);
  }
  ASSERT_TRUE(writer.WriteEnd());

  Walk walk = WalkArchive(out.bytes);
  EXPECT_EQ(walk.problem, "");
  EXPECT_TRUE(walk.endsExactly);
  // Five files plus the main header and end block make seven blocks.
  ASSERT_EQ(walk.blocks.size(), 2 + CountOf(sizes));
  for (size_t i = 0; i < CountOf(sizes); ++i) {
    const Block& b = walk.blocks[i + 1];
    std::vector<uint8_t> expected = Pattern(sizes[i]);
    EXPECT_TRUE(b.crcOk);
    EXPECT_EQ(b.packedSize, sizes[i]);
    EXPECT_EQ(b.unpackedSize, sizes[i]);
    EXPECT_EQ(b.dataCrc, Crc32(expected.data(), expected.size()));
    EXPECT_EQ(DataOf(out.bytes, b), expected);
  }
  // Summed: 0 + 1 + 1048575 + 1048576 + 2621457 = 4718609.
  EXPECT_EQ(observer.total, (1u << 20) - 1 + (1u << 20) + (5u << 19) + 17 + 1);
}

TEST(TavpackWriter, ShrunkFileGetsTheSizesItHas) {
  MemoryOutput out;
  ArchiveWriter writer(&out);
  ASSERT_TRUE(writer.WriteStart());
  MemoryInput data(Pattern(6));
  uint64_t stored = 0;
  // The entry announces 10 bytes but the input ends after 6; the header is written over with both
  // sizes 6 and the CRC of those 6 bytes.
  ASSERT_EQ(writer.WriteFile(FileEntry("a", 0x20, MakeTimeRecord(2001, 1, 1, 1, 1, 2), 10), &data, nullptr,
                             &stored),
            WriteResult::kOk);
  EXPECT_EQ(stored, 6u);
  MemoryInput more(Pattern(3));
  ASSERT_EQ(
      writer.WriteFile(FileEntry("b", 0x20, MakeTimeRecord(2001, 1, 1, 1, 1, 2), 3), &more, nullptr, &stored),
      WriteResult::kOk);
  ASSERT_TRUE(writer.WriteEnd());
  Walk walk = WalkArchive(out.bytes);
  EXPECT_EQ(walk.problem, "");
  EXPECT_TRUE(walk.endsExactly);
  ASSERT_EQ(walk.blocks.size(), 4u);
  std::vector<uint8_t> six = Pattern(6);
  EXPECT_TRUE(walk.blocks[1].crcOk);
  EXPECT_EQ(walk.blocks[1].packedSize, 6u);
  EXPECT_EQ(walk.blocks[1].unpackedSize, 6u);
  EXPECT_EQ(walk.blocks[1].dataCrc, Crc32(six.data(), six.size()));
  // The next file's header starts right after the six data bytes, so the walk finds "b" as the
  // next block.
  EXPECT_EQ(walk.blocks[2].name, Bytes("b"));
}

TEST(TavpackWriter, LargeFileKeepsItsHeaderLengthWhenItShrinks) {
  // Announced as 4 GiB, delivers 100 bytes: the header keeps the high fields
  // (it was written with them before the data), now holding zeros.
  MemoryOutput out;
  ArchiveWriter writer(&out);
  ASSERT_TRUE(writer.WriteStart());
  MemoryInput data(Pattern(100));
  uint64_t stored = 0;
  ASSERT_EQ(writer.WriteFile(FileEntry("big", 0x20, MakeTimeRecord(2001, 1, 1, 1, 1, 2), 1ull << 32), &data,
                             nullptr, &stored),
            WriteResult::kOk);
  ASSERT_TRUE(writer.WriteEnd());
  Walk walk = WalkArchive(out.bytes);
  EXPECT_EQ(walk.problem, "");
  EXPECT_TRUE(walk.endsExactly);
  ASSERT_EQ(walk.blocks.size(), 3u);
  EXPECT_TRUE(walk.blocks[1].crcOk);
  // The flags equal kFileLargeSizes alone; no other flag is set.
  EXPECT_EQ(walk.blocks[1].flags, tav::kFileLargeSizes);
  EXPECT_EQ(walk.blocks[1].packedSize, 100u);
  EXPECT_EQ(walk.blocks[1].unpackedSize, 100u);
  EXPECT_EQ(walk.blocks[1].name, Bytes("big"));
}

TEST(TavpackWriter, ReadAndWriteErrorsAreTold) {
  {
    MemoryOutput out;
    ArchiveWriter writer(&out);
    // The input fails at 20000 of its 50000 bytes, which WriteFile reports as kReadError.
    MemoryInput data(Pattern(50000), 20000);
    uint64_t stored = 0;
    EXPECT_EQ(writer.WriteFile(FileEntry("a", 0x20, MakeTimeRecord(2001, 1, 1, 1, 1, 2), 50000), &data,
                               nullptr, &stored),
              WriteResult::kReadError);
  }
  // The header is 33 bytes, the data 4964: failures in the header, in the data, in the rewrite.
  const size_t failures[] = {0, 20, 36, 4997};
  for (size_t failAfter : failures) {
    // Counts 0 and 20 fall inside the 33-byte header, 36 inside the data, and 4997 = 33 + 4964 is
    // past every byte, so only the header rewrite after the data can meet it.
    MemoryOutput out(failAfter);
    ArchiveWriter writer(&out);
    MemoryInput data(Pattern(4964));
    uint64_t stored = 0;
    EXPECT_EQ(writer.WriteFile(FileEntry("a", 0x20, MakeTimeRecord(2001, 1, 1, 1, 1, 2), 4964), &data,
                               nullptr, &stored),
              WriteResult::kWriteError)
        << failAfter;
  }
}

TEST(TavpackWriter, CommentSubBlock) {
  CommentPayload comment;
  // Four bytes holding "Tx" as UTF-16 little-endian.
  comment.bytes = {'T', 0, 'x', 0};
  comment.utf16 = true;
  MemoryOutput out;
  ArchiveWriter writer(&out);
  ASSERT_TRUE(writer.WriteStart());
  // An odd second with a remainder: a sub-block stores the MS-DOS time only.
  ASSERT_TRUE(writer.WriteComment(comment, MakeTimeRecord(2020, 2, 29, 12, 0, 1, 77)));
  ASSERT_TRUE(writer.WriteEnd());
  Walk walk = WalkArchive(out.bytes);
  EXPECT_EQ(walk.problem, "");
  ASSERT_EQ(walk.blocks.size(), 3u);
  const Block& b = walk.blocks[1];
  EXPECT_TRUE(b.crcOk);
  EXPECT_EQ(b.type, tav::kBlockSub);
  EXPECT_EQ(b.flags, 0);
  EXPECT_EQ(b.name, Bytes("CMT"));
  // The UTF-16 choice appears as the sub-block's attributes.
  EXPECT_EQ(b.attributes, tav::kSubAttrUtf16);
  EXPECT_EQ(b.method, tav::kMethodStored);
  EXPECT_LE(b.version, 36);
  // No extended-time bytes even though the time has an odd second and a remainder.
  EXPECT_TRUE(b.extTimes.empty());
  EXPECT_EQ(b.dataCrc, Crc32(comment.bytes.data(), 4));
  EXPECT_EQ(DataOf(out.bytes, b), comment.bytes);
}

}  // namespace

namespace {

TEST(TavpackWriter, PackedEntriesOfASolidArchive) {
  CommentPayload comment;
  comment.bytes = Bytes("script text");
  const std::vector<uint8_t> packedComment = Bytes("packed");
  const std::vector<uint8_t> packed[2] = {Bytes("first stream"), Bytes("second")};
  MemoryOutput out;
  ArchiveWriter writer(&out);
  // WriteStart(true) gives the main header the solid flag, checked below.
  ASSERT_TRUE(writer.WriteStart(true));
  // The comment is given both as text and as packed bytes with their method; the block holds the
  // packed bytes but the size and CRC of the text.
  ASSERT_TRUE(writer.WriteComment(comment, MakeTimeRecord(2020, 1, 2, 3, 4, 6, 0), &packedComment,
                                  tav::kMethodBest));
  for (int i = 0; i < 2; ++i) {
    ArchiveEntry entry = FileEntry(i == 0 ? "a" : "b", 0x20, MakeTimeRecord(2020, 1, 2, 3, 4, 6, 0), 0);
    // Arguments: the packed stream, unpacked size 1000 + i, CRC 0x12345678 + i, the method, and
    // whether the entry goes on from the solid stream; only the second entry sets it.
    ASSERT_TRUE(writer.WritePackedFile(entry, packed[i], 1000u + i, 0x12345678u + i,
                                       tav::kMethodFastest + 2, i == 1));
  }
  ASSERT_TRUE(writer.WriteEnd());
  Walk walk = WalkArchive(out.bytes);
  EXPECT_EQ(walk.problem, "");
  ASSERT_EQ(walk.blocks.size(), 5u);
  EXPECT_EQ(walk.blocks[0].flags, tav::kMainSolid);
  const Block& c = walk.blocks[1];
  EXPECT_EQ(c.method, tav::kMethodBest);
  EXPECT_EQ(c.version, tav::kVersionLz);
  EXPECT_EQ(c.packedSize, packedComment.size());
  EXPECT_EQ(c.unpackedSize, comment.bytes.size());
  EXPECT_EQ(c.dataCrc, Crc32(comment.bytes.data(), comment.bytes.size()));
  EXPECT_EQ(DataOf(out.bytes, c), packedComment);
  for (int i = 0; i < 2; ++i) {
    const Block& b = walk.blocks[2 + i];
    SCOPED_TRACE(i);
    EXPECT_TRUE(b.crcOk);
    EXPECT_EQ(b.flags & tav::kFileSolid, i == 1 ? tav::kFileSolid : 0);
    // 0x33 is the method the test expects for kMethodFastest + 2.
    EXPECT_EQ(b.method, 0x33);
    EXPECT_EQ(b.version, tav::kVersionLz);
    EXPECT_EQ(b.unpackedSize, 1000u + i);
    EXPECT_EQ(b.dataCrc, 0x12345678u + i);
    EXPECT_EQ(DataOf(out.bytes, b), packed[i]);
  }
}

}  // namespace
