// Damaged archives: cut at every byte, and every bit of every byte flipped.
// Nothing may crash or hang; the messages and exit codes are those of the
// failure tables, exactly where the damage tells which one applies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "archive_fixture.h"
#include "extract/comment.h"

using testarc::Entry;

namespace {

const char kNotArchive[] = "The archive is either in unknown format or damaged";
const char kHeaderCorrupt[] = "The archive header is corrupt";
const char kUnexpectedEnd[] = "Unexpected end of archive";

struct Span {
  size_t start, headerSize, end;  // end: after the block's data
  bool fileLike;                  // file header or sub-block
  size_t nameSize;
};

struct Outcome {
  bool opened = false;
  Lines errors;
  int exitCode = 0;
  int files = 0;
  bool endBlock = false;
};

class DamageTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    Entry folder = testarc::File("dir", "");
    folder.flags = 0x00E0;
    folder.attributes = 0x10;
    const std::string blocks[] = {testarc::Block(testarc::Comment("Title=x\r\n")),
                                  testarc::Block(testarc::File("a.txt", "alpha")), testarc::Block(folder),
                                  testarc::EndBlock()};
    const bool fileLike[] = {true, true, true, false};
    const size_t nameSizes[] = {3, 5, 3, 0};
    archive = testarc::kMarker + testarc::MainBlock();
    for (size_t i = 0; i < CountOf(blocks); ++i) {
      size_t start = archive.size();
      archive += blocks[i];
      size_t headerSize = static_cast<uint8_t>(blocks[i][5]) | (static_cast<uint8_t>(blocks[i][6]) << 8);
      spans.push_back({start, headerSize, archive.size(), fileLike[i], nameSizes[i]});
    }
  }

  // Opens as the module does at start-up and reads the comment; then walks
  // the blocks with a fresh archive object, as the extraction does.
  Outcome Run(const std::string& bytes, GrowArray<uint8_t>* comment, int* commentExitCode) {
    g_errors.exitCode = 0;
    ui.lines.clear();
    std::string file = WriteArchive(bytes);
    Outcome out;
    {
      ArchiveFile a;
      out.opened = a.OpenArchive(file.c_str(), nullptr);
      if (out.opened) ReadArchiveComment(a, comment);
    }
    *commentExitCode = g_errors.exitCode;
    if (!out.opened) {
      out.errors = Errors();
      return out;
    }
    g_errors.exitCode = 0;
    ui.lines.clear();
    ArchiveFile a;
    EXPECT_TRUE(a.Open(file.c_str(), nullptr, false, false));
    EXPECT_TRUE(a.RecogniseArchive(true));
    int guard = 0;
    while (a.IsOpen() && a.ReadNextHeader() != 0 && ++guard < 1000) {
      if (a.currentBlockType == 0x7B) {
        out.endBlock = true;
        break;
      }
      if (a.currentBlockType == 0x74) ++out.files;
      a.SkipToNextBlock();
    }
    EXPECT_LT(guard, 1000) << "the walk does not end";
    out.errors = Errors();
    out.exitCode = g_errors.exitCode;
    return out;
  }

  bool AtBlockBoundary(size_t length) const {
    if (length == 20) return true;
    for (const Span& s : spans) {
      if (s.end == length) return true;
    }
    return false;
  }

  std::string archive;
  std::vector<Span> spans;
};

TEST_F(DamageTest, CutAtEveryByte) {
  const Span& cmt = spans[0];
  for (size_t length = 0; length < archive.size(); ++length) {
    SCOPED_TRACE(length);
    GrowArray<uint8_t> comment;
    int commentExitCode = 0;
    Outcome out = Run(archive.substr(0, length), &comment, &commentExitCode);
    if (length < 7) {
      EXPECT_FALSE(out.opened);
      EXPECT_EQ(out.errors, Lines{kNotArchive});
      continue;
    }
    if (length < 20) {
      EXPECT_FALSE(out.opened);
      EXPECT_EQ(out.errors, (Lines{kHeaderCorrupt, kNotArchive}));
      continue;
    }
    ASSERT_TRUE(out.opened);
    // The comment: unseen while its header is cut, damaged while its data is.
    if (length < cmt.start + cmt.headerSize) {
      EXPECT_EQ(comment.Count(), 0u);
      EXPECT_EQ(commentExitCode, 0);
    } else if (length < cmt.end) {
      EXPECT_EQ(comment.Count(), 0u);
      EXPECT_EQ(commentExitCode, 3);
    } else {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(comment.Data()), comment.Count()), "Title=x\r\n");
      EXPECT_EQ(commentExitCode, 0);
    }
    if (AtBlockBoundary(length)) {
      EXPECT_TRUE(out.errors.empty());
      EXPECT_EQ(out.exitCode, 0);
    } else {
      EXPECT_EQ(out.errors, Lines{kUnexpectedEnd});
      EXPECT_EQ(out.exitCode, 1);
    }
    EXPECT_FALSE(out.endBlock);
  }
}

TEST_F(DamageTest, EveryBitFlipped) {
  GrowArray<uint8_t> comment;
  int commentExitCode = 0;
  Outcome clean = Run(archive, &comment, &commentExitCode);
  ASSERT_TRUE(clean.opened);
  ASSERT_TRUE(clean.errors.empty());
  ASSERT_EQ(clean.files, 2);
  ASSERT_TRUE(clean.endBlock);

  for (size_t at = 0; at < archive.size(); ++at) {
    const Span* span = nullptr;
    for (const Span& s : spans) {
      if (at >= s.start && at < s.end) span = &s;
    }
    for (int bit = 0; bit < 8; ++bit) {
      SCOPED_TRACE(testing::Message() << "byte " << at << " bit " << bit);
      std::string damaged = archive;
      damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
      Outcome out = Run(damaged, &comment, &commentExitCode);
      EXPECT_TRUE(commentExitCode == 0 || commentExitCode == 3);

      if (at < 7) {  // the marker
        EXPECT_EQ(out.errors, Lines{kNotArchive});
        continue;
      }
      if (at < 20) {  // the main header: its CRC catches every single bit
        EXPECT_EQ(out.errors, (Lines{kHeaderCorrupt, kNotArchive}));
        continue;
      }
      ASSERT_TRUE(out.opened);
      size_t field = at - span->start;
      bool inHeader = field < span->headerSize;
      bool neutralField = span->fileLike && inHeader &&
                          (field < 2 || (field >= 11 && field < 26) || (field >= 28 && field < 32) ||
                           (field >= 32 && field < 32 + span->nameSize));
      if (!inHeader) {
        // Data: the walk does not look at it.
        EXPECT_TRUE(out.errors.empty());
        EXPECT_EQ(out.files, 2);
        EXPECT_TRUE(out.endBlock);
      } else if (neutralField) {
        // Only the header's CRC notices: one message, and the walk goes on.
        ASSERT_EQ(out.errors.size(), 1u);
        EXPECT_EQ(out.errors[0].rfind("The file \"", 0), 0u);
        EXPECT_EQ(out.exitCode, 1);
        EXPECT_EQ(out.files, 2);
        EXPECT_TRUE(out.endBlock);
      } else {
        // Sizes, types and flags: any of the table's outcomes, nothing else.
        for (const std::string& e : out.errors) {
          bool known = e == kUnexpectedEnd || (e.rfind("The file \"", 0) == 0 &&
                                               e.size() > 22 && e.substr(e.size() - 19) == "\" header is corrupt");
          EXPECT_TRUE(known) << e;
        }
        EXPECT_TRUE(out.exitCode == 0 || out.exitCode == 1 || out.exitCode == 3) << out.exitCode;
      }
    }
  }
}

}  // namespace
