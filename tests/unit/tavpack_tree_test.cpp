/*
 * Builds a small tree in a temporary folder and checks how CollectInput turns command-line inputs
 * into SourceEntry records, and how SortEntries orders them and refuses bad input. The checks
 * cover the names, sizes, times and attributes each entry gets. The fixture's Collect helper runs
 * collection over every input and then one sort, and renders each archive name in UTF-8 with a
 * trailing "/" for folders. The last test passes the sorted entries through ArchiveWriter into
 * memory and walks the result, checking each header and its data.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tavpack/format/archive_writer.h"
#include "tavpack/cli/file_io.h"
#include "tavpack/cli/file_tree.h"
#include "tavpack/format/name_encoding.h"
#include "tavpack/utf8.h"
#include "temp_dir.h"
#include "unit/tavpack_blocks.h"

namespace {

namespace fs = std::filesystem;
using tavpack::SourceEntry;

class TavpackTree : public ::testing::Test {
 protected:
  // Both "in" and "other" contain a folder "a" to test merging, "dup" repeats b.txt at its top
  // level to test the duplicate error, and a.txt is empty to cover a zero-size file.
  void SetUp() override {
    std::error_code error;
    root_ = dir_.Path();
    ASSERT_TRUE(fs::create_directories(root_ / "in" / "a" / "sub", error)) << error.message();
    fs::create_directories(root_ / "other" / "a", error);
    fs::create_directories(root_ / "dup", error);
    Write(root_ / "in" / "b.txt", "bbb");
    Write(root_ / "in" / "a.txt", "");
    Write(root_ / "in" / "a" / "z.txt", "zz");
    // The name is built from UTF-16, so the path holds non-ASCII characters on every platform; its
    // UTF-8 bytes are what the expected name lists hold.
    Write(root_ / "in" / fs::path(u"\u65e5\u672c.txt"), "nihon");
    Write(root_ / "other" / "a" / "y.txt", "y");
    Write(root_ / "dup" / "b.txt", "other b");
    Write(root_ / "single.txt", "single");
  }
  // On Windows the wide path goes to _wfopen so the non-ASCII name survives. ASSERT_NE in a void
  // helper returns only from this helper, so a failed open skips the write while SetUp goes on.
  static void Write(const fs::path& path, const std::string& text) {
#ifdef _WIN32
    FILE* f = _wfopen(path.wstring().c_str(), L"wb");
#else
    FILE* f = std::fopen(path.c_str(), "wb");
#endif
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  // Joins a relative name onto the temporary root and returns it in UTF-16, the form CollectInput
  // takes.
  std::u16string Path(const char* relative) const { return (root_ / relative).u16string(); }

  // Collects and sorts; the archive names, "/" marking folders.
  bool Collect(std::vector<const char*> inputs, std::vector<std::string>* names, std::string* error,
               std::vector<SourceEntry>* entries = nullptr) {
    std::vector<SourceEntry> found;
    for (const char* input : inputs) {
      // Stops at the first input that fails, leaving error as CollectInput set it.
      if (!tavpack::CollectInput(Path(input), &found, error)) return false;
    }
    // Sorting runs once, after every input is collected, so entries from different inputs end up
    // in one order, as SeveralInputs expects.
    if (!tavpack::SortEntries(&found, error)) return false;
    names->clear();
    for (const SourceEntry& e : found) {
      names->push_back(tavpack::Utf16ToUtf8(e.archiveName) + (e.isDirectory ? "/" : ""));
    }
    // Entries are copied out only when a caller asks, so tests that need just the names pass
    // nothing.
    if (entries != nullptr) *entries = found;
    return true;
  }

  TempDir dir_;
  fs::path root_;
};

// Names are relative to the given folder (no "in" prefix) and use backslashes inside; the expected
// list fixes the order SortEntries gives, with "a/" before "a.txt" and the non-ASCII name last.
TEST_F(TavpackTree, FolderIsStoredRelativeToItselfInNameOrder) {
  std::vector<std::string> names;
  std::string error;
  std::vector<SourceEntry> entries;
  ASSERT_TRUE(Collect({"in"}, &names, &error, &entries)) << error;
  EXPECT_EQ(names, (std::vector<std::string>{"a/", "a.txt", "a\\sub/", "a\\z.txt", "b.txt",
                                             "\xe6\x97\xa5\xe6\x9c\xac.txt"}));
  for (const SourceEntry& e : entries) {
    // Entries found inside a folder are not inputs themselves; SeveralInputs shows isInput set for
    // a file named directly.
    EXPECT_FALSE(e.isInput);
    EXPECT_NE(e.modifiedUtc, 0u);
  }
  // Indexes follow the sorted list: 3 is a\z.txt holding "zz", 4 is b.txt holding "bbb", and 1 is
  // the empty a.txt.
  EXPECT_EQ(entries[3].size, 2u);
  EXPECT_EQ(entries[4].size, 3u);
  EXPECT_EQ(entries[1].size, 0u);
  EXPECT_TRUE(tavpack::SameFile(entries[3].path, Path("in/a/z.txt")));

  // A trailing separator changes nothing.
  std::vector<std::string> again;
  ASSERT_TRUE(Collect({"in/"}, &again, &error)) << error;
  EXPECT_EQ(again, names);
}

TEST_F(TavpackTree, SeveralInputs) {
  std::vector<std::string> names;
  std::string error;
  std::vector<SourceEntry> entries;
  // The inputs are given out of name order, and the result is still sorted, with single.txt stored
  // under its leaf name.
  ASSERT_TRUE(Collect({"single.txt", "other", "in"}, &names, &error, &entries)) << error;
  // The folder "a" of both inputs becomes one entry.
  EXPECT_EQ(names,
            (std::vector<std::string>{"a/", "a.txt", "a\\sub/", "a\\y.txt", "a\\z.txt", "b.txt",
                                      "single.txt", "\xe6\x97\xa5\xe6\x9c\xac.txt"}));
  // Index 6 is single.txt, the one entry named directly, 6 bytes long.
  EXPECT_TRUE(entries[6].isInput);
  EXPECT_EQ(entries[6].size, 6u);
  // The merged folder entry keeps the path from "other", which is listed before "in" here.
  EXPECT_TRUE(tavpack::SameFile(entries[0].path, Path("other/a")));
}

TEST_F(TavpackTree, Errors) {
  std::vector<std::string> names;
  std::string error;
  // Both inputs hold a b.txt at their top level, so the same archive name would be stored twice.
  EXPECT_FALSE(Collect({"in", "dup"}, &names, &error));
  EXPECT_NE(error.find("b.txt': stored twice"), std::string::npos) << error;
  EXPECT_FALSE(Collect({"in", "missing"}, &names, &error));
  EXPECT_NE(error.find("missing': no such file or folder"), std::string::npos) << error;
  // A wildcard pattern is refused, not expanded.
  EXPECT_FALSE(Collect({"in/*.txt"}, &names, &error));
  EXPECT_NE(error.find("wildcards"), std::string::npos) << error;
  // Naming the same file twice is also a duplicate.
  EXPECT_FALSE(Collect({"single.txt", "single.txt"}, &names, &error));
  EXPECT_NE(error.find("stored twice"), std::string::npos) << error;
}

TEST_F(TavpackTree, ReadOnlyIsFound) {
  std::error_code fsError;
  // Removes every write bit so the file reads as read-only; the error code is not checked, so a
  // system that refuses the change makes the checks below fail.
  fs::permissions(root_ / "in" / "b.txt",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove, fsError);
  std::vector<std::string> names;
  std::string error;
  std::vector<SourceEntry> entries;
  ASSERT_TRUE(Collect({"in"}, &names, &error, &entries)) << error;
  // Index 4 is b.txt: the masked value must have the read-only bit 0x01 set and the folder bit
  // 0x10 clear.
  EXPECT_EQ(entries[4].attributes & 0x11, 0x01u);
  // For a file, ArchivedAttributes adds 0x20 to the read-only bit, giving 0x21, as in the table of
  // the writer tests.
  EXPECT_EQ(tavpack::ArchivedAttributes(entries[4].attributes, false), 0x21u);
  // Index 0 is the folder "a", which must carry 0x10.
  EXPECT_EQ(entries[0].attributes & 0x10, 0x10u);
}

// What the program does with a tree, into memory: every header reads back.
TEST_F(TavpackTree, PackedTreeReadsBack) {
  // Write overwrites bytes already present from the current position and appends past the end, so
  // a header rewritten after a Seek replaces its old bytes in place.
  class MemoryOutput : public tavpack::OutputStream {
   public:
    bool Write(const void* data, size_t size) override {
      const uint8_t* p = static_cast<const uint8_t*>(data);
      for (size_t i = 0; i < size; ++i, ++at) {
        if (at < bytes.size())
          bytes[at] = p[i];
        else
          bytes.push_back(p[i]);
      }
      return true;
    }
    // The position moves even when Seek fails; only positions up to the current size report
    // success.
    bool Seek(uint64_t position) override {
      at = position;
      return position <= bytes.size();
    }
    uint64_t Position() const override { return at; }
    std::vector<uint8_t> bytes;
    uint64_t at = 0;
  } out;

  std::vector<std::string> names;
  std::string error;
  std::vector<SourceEntry> entries;
  ASSERT_TRUE(Collect({"in"}, &names, &error, &entries)) << error;
  tavpack::ArchiveWriter writer(&out);
  ASSERT_TRUE(writer.WriteStart());
  for (const SourceEntry& source : entries) {
    tavpack::ArchiveEntry entry;
    // ToArchiveEntry converts the collected entry to the writer's form; a name it cannot encode
    // gives a NameError other than kNone.
    ASSERT_EQ(tavpack::ToArchiveEntry(source, &entry), tavpack::NameError::kNone);
    if (entry.isDirectory) {
      ASSERT_TRUE(writer.WriteDirectory(entry));
      continue;
    }
    tavpack::FileInput input;
    ASSERT_TRUE(input.Open(source.path));
    uint64_t stored = 0;
    // stored reports how many bytes WriteFile copied, which must equal the size found during
    // collection.
    ASSERT_EQ(writer.WriteFile(entry, &input, nullptr, &stored), tavpack::WriteResult::kOk);
    EXPECT_EQ(stored, source.size);
  }
  ASSERT_TRUE(writer.WriteEnd());

  tavpack_test::Walk walk = tavpack_test::WalkArchive(out.bytes);
  EXPECT_EQ(walk.problem, "");
  EXPECT_TRUE(walk.endsExactly);
  // The walk sees the main header first and the end block last, hence two blocks more than
  // entries.
  ASSERT_EQ(walk.blocks.size(), entries.size() + 2);
  // Data for each sorted entry: the two folders and the empty a.txt have none.
  const char* data[] = {"", "", "", "zz", "bbb", "nihon"};
  for (size_t i = 0; i < entries.size(); ++i) {
    // Block i + 1 belongs to entry i, past the main header.
    const tavpack_test::Block& b = walk.blocks[i + 1];
    SCOPED_TRACE(names[i]);
    EXPECT_TRUE(b.crcOk);
    // All of the flag bits 0x00E0 set marks a folder block, the same pairing FlagsFollowTheFields
    // checks.
    EXPECT_EQ((b.flags & 0x00E0) == 0x00E0, entries[i].isDirectory);
    EXPECT_EQ(b.version, entries[i].isDirectory ? 20 : 29);
    EXPECT_EQ(b.attributes & 0x30, entries[i].isDirectory ? 0x10u : 0x20u);
    std::vector<uint8_t> expected(data[i], data[i] + std::strlen(data[i]));
    EXPECT_EQ(std::vector<uint8_t>(out.bytes.begin() + b.dataOffset,
                                   out.bytes.begin() + b.dataOffset + b.packedSize),
              expected);
    EXPECT_EQ(b.dataCrc, Crc32(expected.data(), expected.size()));
  }
  // Block 4 is entry 3, whose name is stored with the backslash separator.
  EXPECT_EQ(walk.blocks[4].name, tavpack_test::Bytes("a\\z.txt"));
  // Block 6 is entry 5, the non-ASCII name, which carries 0x0200, the flag FlagsFollowTheFields
  // pairs with a unicode name.
  EXPECT_EQ(walk.blocks[6].flags & 0x0200, 0x0200);  // the CJK name
}

}  // namespace
