// Archives written by tavpack's parts, read back by the archive reader of the
// module: every name, time, attribute, size and CRC comes back as stored, the
// comment reads as the script, and an installer image finds its archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "extract/comment.h"
#include "archive_fixture.h"
#include "platform/platform.h"
#include "tavpack/format/archive_writer.h"
#include "tavpack/cli/file_io.h"
#include "tavpack/cli/file_tree.h"
#include "tavpack/utf8.h"
#include "util/charset.h"
#include "util/crc32.h"

namespace {

namespace fs = std::filesystem;

// File times (UTC): one with an odd second and a remainder, one whose
// remainder needs one byte only, a plain one, and one before 1980.
constexpr uint64_t kOddSecondTime = 129526068310197121ull;  // 2011-06-15 10:20:31.0197121
constexpr uint64_t kPlainTime = 126256467060000000ull;      // 2001-02-03 04:05:06
// kPlainTime is a whole number of seconds, since it divides by 10^7. Adding 0x070000 ticks, which
// is under one second, gives a remainder whose two low bytes are zero.
constexpr uint64_t kShortRemainderTime = kPlainTime + 0x070000;
constexpr uint64_t kEarlyTime = 118129719051234567ull;      // 1975-05-05 05:05:05.1234567

// Unlike an append-only output, this one lets the writer seek back and overwrite bytes it has
// already written.
class MemoryOutput : public tavpack::OutputStream {
 public:
  bool Write(const void* data, size_t size) override {
    const char* p = static_cast<const char*>(data);
    // At the end of the buffer the replaced count is 0, so the write appends. Inside the buffer it
    // overwrites up to size bytes and extends the buffer if the write runs past the end.
    bytes.replace(static_cast<size_t>(at), std::min<size_t>(size, bytes.size() - at), p, size);
    at += size;
    return true;
  }
  bool Seek(uint64_t position) override {
    at = position;
    // The position moves even when it lies past the end, but the call then reports failure.
    return position <= bytes.size();
  }
  uint64_t Position() const override { return at; }
  std::string bytes;
  uint64_t at = 0;
};

class TavpackReadBack : public ArchiveTest {
 protected:
  // The tree holds two directories and seven files, nine entries in all. ro.txt loses every write
  // permission, so it reads back as read-only.
  void SetUp() override {
    ArchiveTest::SetUp();
    root_ = dir.Path() / "tree";
    fs::create_directories(root_ / "empty");
    fs::create_directories(root_ / fs::path(u"\u65e5\u672c"));
    MakeFile(u"plain.txt", "one", kOddSecondTime);
    MakeFile(u"Gr\u00fcn.txt", "two", kShortRemainderTime);
    MakeFile(u"\u03a3igma.txt", "three", kPlainTime);
    MakeFile(u"old.txt", "four", kEarlyTime);
    MakeFile(u"ro.txt", "five", kPlainTime);
    MakeFile(u"\u65e5\u672c/\u8a9e.txt", "six", kOddSecondTime);
    MakeFile(u"\u65e5\u672c/emoji_\U0001F600.txt", "seven", kPlainTime);
    fs::permissions(root_ / "ro.txt",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }

  void MakeFile(const std::u16string& name, const std::string& data, uint64_t modified) {
    fs::path path = root_ / fs::path(name);
    {
      std::ofstream out(path, std::ios::binary);
      out << data;
    }
    std::u16string wide = path.u16string();
    plat::FileHandle h =
        plat::OpenFileW(wide.c_str(), plat::kGenericWrite, 0, plat::kOpenExisting, 0);
    ASSERT_NE(h, plat::kInvalidHandle);
    EXPECT_TRUE(plat::SetHandleTimes(h, nullptr, nullptr, &modified));
    plat::CloseFileHandle(h);
  }

  // Writes the tree (and the module in front, and the comment) as tavpack does.
  std::string Pack(const tavpack::CommentPayload* comment, const std::string& module = "") {
    std::string error;
    sources_.clear();
    // The entries are collected and then sorted. sources_ keeps that order, which is the order in
    // which the headers are written and later checked.
    EXPECT_TRUE(tavpack::CollectInput(root_.u16string(), &sources_, &error)) << error;
    EXPECT_TRUE(tavpack::SortEntries(&sources_, &error)) << error;
    MemoryOutput out;
    out.Write(module.data(), module.size());
    tavpack::ArchiveWriter writer(&out);
    EXPECT_TRUE(writer.WriteStart());
    if (comment != nullptr) {
      TimeRecord time{};
      FileTimeToRecord(&time, kPlainTime);
      EXPECT_TRUE(writer.WriteComment(*comment, time));
    }
    for (const tavpack::SourceEntry& source : sources_) {
      tavpack::ArchiveEntry entry;
      EXPECT_EQ(tavpack::ToArchiveEntry(source, &entry), tavpack::NameError::kNone);
      if (entry.isDirectory) {
        EXPECT_TRUE(writer.WriteDirectory(entry));
        continue;
      }
      tavpack::FileInput input;
      EXPECT_TRUE(input.Open(source.path));
      uint64_t stored = 0;
      // Store only: the checks below expect the packed size to equal the file size.
      EXPECT_EQ(writer.WriteFile(entry, &input, nullptr, &stored), tavpack::WriteResult::kOk);
    }
    EXPECT_TRUE(writer.WriteEnd());
    return out.bytes;
  }

  // Every file header against the entry it was written from.
  void CheckEntries(ArchiveFile& archive, const std::string& image) {
    size_t index = 0;
    // Blocks that are not file blocks, such as the comment, are skipped. index pairs each file
    // header with its source in write order.
    while (archive.ReadNextHeader() != 0 && archive.currentBlockType != tav::kBlockEnd) {
      if (archive.currentBlockType != tav::kBlockFile) {
        archive.SkipToNextBlock();
        continue;
      }
      ASSERT_LT(index, sources_.size());
      const tavpack::SourceEntry& source = sources_[index++];
      const FileBlock& h = archive.fileHeader;
      SCOPED_TRACE(tavpack::Utf16ToUtf8(source.archiveName));

      // The name: the Unicode form, or the narrow one taken exactly as the
      // extractor takes it (OEM to ANSI to the file system).
      if (h.start.flags & tav::kFileUnicodeName) {
        EXPECT_EQ(std::u16string(h.nameWide), source.archiveName);
      } else {
        wchar16 wide[kMaxPath];
        // A narrow name must give back the original name both straight from OEM and through
        // OemToAnsi then ANSI, as the extractor does.
        ASSERT_GT(plat::MultiByteToWide(plat::kCodePageOem, h.name, -1, wide, kMaxPath), 0);
        EXPECT_EQ(std::u16string(wide), source.archiveName);
        char ansi[kMaxPath];
        OemToAnsi(h.name, ansi);
        ASSERT_GT(plat::MultiByteToWide(plat::kCodePageAnsi, ansi, -1, wide, kMaxPath), 0);
        EXPECT_EQ(std::u16string(wide), source.archiveName);
      }
      bool ascii = true;
      for (char16_t c : source.archiveName) ascii = ascii && c < 0x80;
      // ASCII names must never use the Unicode flag, and names containing U+65E5 always must.
      if (ascii) {
        EXPECT_EQ(h.start.flags & tav::kFileUnicodeName, 0);
      }
      if (source.archiveName.find(u'\u65e5') != std::u16string::npos) {
        EXPECT_NE(h.start.flags & tav::kFileUnicodeName, 0);
      }

      EXPECT_EQ(archive.IsDirectory(), source.isDirectory);
      EXPECT_EQ(h.hostSystem, tav::kHostWindows);
      EXPECT_EQ(h.attributes, tavpack::ArchivedAttributes(source.attributes, source.isDirectory));
      EXPECT_EQ(h.unpackedSize, source.size);
      EXPECT_EQ(h.packedSize, source.size);

      TimeRecord expected{};
      FileTimeToRecord(&expected, source.modifiedUtc);
      // Times before 1980 are stored as year 1980, month 1, day 1, with everything else zero.
      if (expected.year < 1980) {
        expected = TimeRecord{};
        expected.year = 1980;
        expected.month = expected.day = 1;
      }
      const TimeRecord& t = h.modificationTime;
      EXPECT_EQ(
          std::vector<uint32_t>({t.year, t.month, t.day, t.hour, t.minute, t.second, t.remainder}),
          std::vector<uint32_t>({expected.year, expected.month, expected.day, expected.hour,
                                 expected.minute, expected.second, expected.remainder}));

      // The stored data is the packedSize bytes just before the next block, and its CRC must match
      // the header.
      std::string data = image.substr(static_cast<size_t>(archive.nextBlockPosition - h.packedSize),
                                      static_cast<size_t>(h.packedSize));
      EXPECT_EQ(h.dataCrc, Crc32(data.data(), data.size()));
      archive.SkipToNextBlock();
    }
    // The loop must stop at the end block with every source seen and no header errors.
    EXPECT_EQ(archive.currentBlockType, tav::kBlockEnd);
    EXPECT_EQ(index, sources_.size());
    EXPECT_FALSE(archive.brokenHeader);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(g_errors.exitCode, 0);
  }

  fs::path root_;
  std::vector<tavpack::SourceEntry> sources_;
};

TEST_F(TavpackReadBack, EntriesComeBackAsWritten) {
  std::string image = Pack(nullptr);
  ASSERT_EQ(sources_.size(), 9u);
  // The file system gave what was set, to 100 ns.
  for (const tavpack::SourceEntry& source : sources_) {
    if (source.archiveName == u"plain.txt") {
      EXPECT_EQ(source.modifiedUtc, kOddSecondTime);
    }
    if (source.archiveName == u"ro.txt") {
      // Removing every write permission must show up as attribute bit 0x01.
      EXPECT_EQ(source.attributes & 0x01, 0x01u);
    }
  }
  ArchiveFile archive;
  ASSERT_TRUE(Open(archive, image));
  EXPECT_EQ(archive.startOffset, 0);
  GrowArray<uint8_t> text;
  // Nothing was written as a comment, so there is none to read.
  EXPECT_FALSE(ReadArchiveComment(archive, &text));
  CheckEntries(archive, image);
}

TEST_F(TavpackReadBack, InstallerFindsItsArchiveAndScript) {
  // The module is 0x18A00 bytes including "MZ", and the archive must start exactly there.
  std::string module = "MZ" + std::string(0x18A00 - 2, '\x90');
  const std::string script = "Title=Setup\r\nText=Hello\r\n";
  tavpack::CommentPayload comment;
  comment.bytes.assign(script.begin(), script.end());
  std::string image = Pack(&comment, module);

  ArchiveFile archive;
  ASSERT_TRUE(Open(archive, image));
  EXPECT_EQ(archive.startOffset, 0x18A00);
  EXPECT_TRUE(archive.comment);
  GrowArray<uint8_t> text;
  ASSERT_TRUE(ReadArchiveComment(archive, &text));
  EXPECT_EQ(std::string(text.Data(), text.Data() + text.Count()), script);
  CheckEntries(archive, image);
}

TEST_F(TavpackReadBack, Utf16CommentReadsAsAnsiText) {
  // The reader turns a UTF-16 comment into ANSI text. The expected bytes come from the same
  // platform conversion, so characters outside the code page come out the same on both sides.
  std::u16string script = u"Title=\u65e5\u672c \u00e9\r\n";
  tavpack::CommentPayload comment;
  comment.utf16 = true;
  for (char16_t unit : script) {
    comment.bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    comment.bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  std::string image = Pack(&comment);
  ArchiveFile archive;
  ASSERT_TRUE(Open(archive, image));
  GrowArray<uint8_t> text;
  ASSERT_TRUE(ReadArchiveComment(archive, &text));
  char ansi[256];
  int n = plat::WideToMultiByte(plat::kCodePageAnsi, script.c_str(), -1, ansi, sizeof(ansi));
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(text.Data(), text.Data() + text.Count()), std::string(ansi, n - 1));
  CheckEntries(archive, image);
}

}  // namespace
