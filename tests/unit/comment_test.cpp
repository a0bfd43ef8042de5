/*
 * Tests how an archive comment and other sub-block payloads are read from archives built in memory
 * by the testarc helpers. A comment stored as plain bytes comes back unchanged, while a UTF-16
 * comment is cut at its first zero unit and converted to ANSI. Every failing case leaves the text
 * empty. Damaged data, such as a wrong CRC, a cut file or a missing volume, also sets exit code 3,
 * while payloads the reader declines, such as an encrypted one or one with an unknown method or
 * version, give false without touching the exit code. CommentTest::ReadComment also checks that
 * reading a comment leaves the file position where it was.
 */
#include "extract/comment.h"
#include "extract/sub_block.h"

#include <gtest/gtest.h>

#include <string>

#include "archive/archive_file.h"
#include "archive_fixture.h"
#include "fake_cipher.h"

using testarc::Entry;

namespace {

// The byte count is passed explicitly, so zero bytes inside the array are kept.
std::string Text(const GrowArray<uint8_t>& a) {
  return std::string(reinterpret_cast<const char*>(a.Data()), a.Count());
}

// Each unit is written as two bytes with testarc::Put2, giving the raw payload of a UTF-16
// comment.
std::string Utf16(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) testarc::Put2(out, c);
  return out;
}

class CommentTest : public ArchiveTest {
 protected:
  // Opens the archive and reads its comment; the file position must come
  // back to where it was, unless a volume switch closed the file.
  bool ReadComment(const std::string& bytes, GrowArray<uint8_t>* text) {
    ArchiveFile a;
    EXPECT_TRUE(Open(a, bytes));
    int64_t before = a.Tell();
    uint32_t closes = a.CloseCount();
    bool result = ReadArchiveComment(a, text);
    if (a.CloseCount() == closes) {
      EXPECT_EQ(a.Tell(), before);
    }
    // The archive must stay open whether or not the position check ran.
    EXPECT_TRUE(a.IsOpen());
    return result;
  }
  // A plain file block placed after each comment, so that the comment is never the last block.
  const std::string file = testarc::Block(testarc::File("x.txt", "abc"));
};

TEST_F(CommentTest, StoredComments) {
  struct Case {
    const char* what;
    Entry comment;
    bool result;
    std::string text;
  };
  // Two units plus a stray byte make five bytes. The half unit at the end is dropped, which gives
  // "ab".
  Entry odd = testarc::Comment(Utf16(u"ab") + "c", 1);
  // In every UTF-16 case the second argument of testarc::Comment is 1, and it is 0 for raw bytes.
  // A UTF-16 text that is empty after cutting at the first zero unit, or an empty comment, gives
  // false.
  const Case cases[] = {
      {"10 bytes", testarc::Comment("0123456789"), true, "0123456789"},
      {"bytes kept as they are", testarc::Comment(std::string("\x81\r\n\x00z", 5), 0), true, std::string("\x81\r\n\x00z", 5)},
      {"UTF-16", testarc::Comment(Utf16(u"A\u00E9\u20AC"), 1), true, "A\xE9\x80"},
      {"UTF-16 ends at a zero unit", testarc::Comment(Utf16(std::u16string(u"ab\0cd", 5)), 1), true, "ab"},
      {"UTF-16 of an odd length", odd, true, "ab"},
      {"UTF-16 starting with a zero unit", testarc::Comment(Utf16(std::u16string(u"\0x", 2)), 1), false, ""},
      {"UTF-16 unmappable", testarc::Comment(Utf16(u"\u4E2D!"), 1), true, "?!"},
      {"empty", testarc::Comment("", 0), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GrowArray<uint8_t> text;
    EXPECT_EQ(ReadComment(ArchiveBytes({testarc::Block(c.comment), file, testarc::EndBlock()}), &text),
              c.result);
    EXPECT_EQ(Text(text), c.text);
  }
  // None of these cases sets an exit code or reports an error.
  EXPECT_EQ(g_errors.exitCode, 0);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CommentTest, NoCommentReadsNothing) {
  ArchiveFile a;
  // Here the comment block follows the file, so the header does not announce a comment.
  ASSERT_TRUE(Open(a, ArchiveBytes({file, testarc::Block(testarc::Comment("late")), testarc::EndBlock()})));
  EXPECT_FALSE(a.comment);
  int64_t current = a.currentBlockPosition;
  GrowArray<uint8_t> text;
  EXPECT_FALSE(ReadArchiveComment(a, &text));
  EXPECT_EQ(a.currentBlockPosition, current);  // no block was read
  EXPECT_EQ(text.Count(), 0u);
}

// Renaming the first block to ACL makes it a different sub-block, which the reader passes over to
// reach the comment.
TEST_F(CommentTest, CommentAfterAnotherSubBlock) {
  Entry acl = testarc::Comment("descriptor");
  acl.name = "ACL";
  GrowArray<uint8_t> text;
  EXPECT_TRUE(ReadComment(ArchiveBytes({testarc::Block(acl), testarc::Block(testarc::Comment("script"))}), &text));
  EXPECT_EQ(Text(text), "script");
}

// An old-style comment (main header flag 0x0002) is never read, not even
// when a "CMT" sub-block exists.
TEST_F(CommentTest, OldStyleCommentGivesNone) {
  GrowArray<uint8_t> text;
  ArchiveFile a;
  ASSERT_TRUE(Open(a, ArchiveBytes({testarc::Block(testarc::Comment("script")), file}, 0x0002)));
  EXPECT_TRUE(a.comment);
  EXPECT_FALSE(ReadArchiveComment(a, &text));
  EXPECT_EQ(a.currentBlockType, 0x7A);  // the block after the main header was read
  EXPECT_EQ(text.Count(), 0u);
  EXPECT_EQ(a.Tell(), 20);
}

// A wrong data CRC gives false and an empty text, and sets exit code 3 without printing a message.
TEST_F(CommentTest, DataCrcMismatch) {
  Entry bad = testarc::Comment("0123456789");
  bad.dataCrc = 0x12345678;
  GrowArray<uint8_t> text;
  EXPECT_FALSE(ReadComment(ArchiveBytes({testarc::Block(bad), file}), &text));
  EXPECT_EQ(text.Count(), 0u);
  EXPECT_EQ(g_errors.exitCode, 3);
  EXPECT_TRUE(Errors().empty());  // silent: only the exit code
}

TEST_F(CommentTest, CutComment) {
  std::string bytes = ArchiveBytes({testarc::Block(testarc::Comment("0123456789"))});
  // Dropping the last four bytes cuts the payload short.
  bytes.resize(bytes.size() - 4);
  GrowArray<uint8_t> text;
  EXPECT_FALSE(ReadComment(bytes, &text));
  EXPECT_EQ(text.Count(), 0u);
  EXPECT_EQ(g_errors.exitCode, 3);
}

// Each entry changes one field of an otherwise valid comment.
TEST_F(CommentTest, UnreadablePayloadsGiveFalseWithoutExitCode) {
  Entry encrypted = testarc::Comment("0123456789abcdef");
  encrypted.flags = 0x0004;
  Entry unknownMethod = testarc::Comment("text");
  unknownMethod.method = 0x36;
  Entry belowMethods = testarc::Comment("text");
  belowMethods.method = 0x2F;
  Entry newVersion = testarc::Comment("text");
  newVersion.version = 37;
  const Entry* cases[] = {&encrypted, &unknownMethod, &belowMethods, &newVersion};
  for (const Entry* e : cases) {
    GrowArray<uint8_t> text;
    // The flags are printed to tell the cases apart, although only the encrypted case has flags
    // set.
    EXPECT_FALSE(ReadComment(ArchiveBytes({testarc::Block(*e), file}), &text)) << e->flags;
    EXPECT_EQ(text.Count(), 0u);
  }
  EXPECT_EQ(g_errors.exitCode, 0);
  EXPECT_TRUE(ui.passwordQuestions.empty());  // no prompt for an encrypted comment
  EXPECT_TRUE(Errors().empty());
}

// The rest of the payload is in a volume that cannot be had: no comment,
// and the check of the data fails.
TEST_F(CommentTest, PayloadCutByAMissingVolume) {
  Entry split = testarc::Comment("text");
  split.flags = 0x0002;
  GrowArray<uint8_t> text;
  EXPECT_FALSE(ReadComment(ArchiveBytes({testarc::Block(split), file}), &text));
  EXPECT_EQ(text.Count(), 0u);
  EXPECT_EQ(Errors(), Lines({"The required volume is absent"}));
  EXPECT_EQ(g_errors.exitCode, 3);
}

// With a password but no cipher the data cannot be decrypted: it is not
// taken for plain text, and the CRC check fails.
TEST_F(CommentTest, EncryptedPayloadWithoutCipher) {
  Entry encrypted = testarc::Comment("0123456789abcdef");
  encrypted.flags = 0x0004;
  // The password is supplied, but no headerCipher is set on the archive.
  KeySource keys;
  keys.password.Set("secret");
  ArchiveFile a(&keys);
  ASSERT_TRUE(Open(a, ArchiveBytes({testarc::Block(encrypted), file})));
  GrowArray<uint8_t> text;
  EXPECT_FALSE(ReadArchiveComment(a, &text));
  EXPECT_EQ(text.Count(), 0u);
  EXPECT_EQ(g_errors.exitCode, 3);
}

TEST_F(CommentTest, StoredSizesThatDisagree) {
  struct Case {
    const char* what;
    int64_t unpacked;
    std::string expect;
    bool result;
  };
  // The CRC is that of the bytes actually delivered.
  const Case cases[] = {
      {"unpacked smaller: cut", 4, "0123", true},
      {"unpacked larger: what the packed data holds", 100, "0123456789", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Entry e = testarc::Comment("0123456789");
    e.unpackedLow = c.unpacked;
    e.dataCrc = testarc::Crc32Of(c.expect);
    GrowArray<uint8_t> text;
    EXPECT_EQ(ReadComment(ArchiveBytes({testarc::Block(e), file}), &text), c.result);
    EXPECT_EQ(Text(text), c.expect);
  }
}

TEST_F(CommentTest, SubBlockHeaderCrcIsCheckedBeforeThePayload) {
  Entry e = testarc::Comment("descriptor");
  e.name = "ACL";
  e.badCrc = true;
  ArchiveFile a;
  ASSERT_TRUE(Open(a, ArchiveBytes({testarc::Block(e), file})));
  // The header is still read despite its bad CRC, and the name comes back marked.
  ASSERT_GT(a.ReadNextHeader(), 0u);
  EXPECT_STREQ(a.subHeader.name, "ACL- ???");
  // The exit code is reset here, so the 3 checked below can only come from ReadSubBlockPayload.
  g_errors.exitCode = 0;
  GrowArray<uint8_t> data;
  EXPECT_FALSE(ReadSubBlockPayload(a, &data, nullptr));
  EXPECT_EQ(g_errors.exitCode, 3);
}

TEST_F(CommentTest, PayloadIntoAFile) {
  std::string payload(200000, '\0');
  // Filling the payload with varying bytes rather than one value means a dropped or misplaced
  // chunk would change the file.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7 + i / 251);
  Entry stream = testarc::Comment(payload);
  stream.name = "STM";
  stream.subData = Utf16(u":s");
  ArchiveFile a;
  ASSERT_TRUE(Open(a, ArchiveBytes({testarc::Block(stream), file})));
  ASSERT_GT(a.ReadNextHeader(), 0u);
  EXPECT_EQ(Text(a.subHeader.data), Utf16(u":s"));
  std::string outPath = dir.File("out.bin");
  DiskFile out;
  ASSERT_TRUE(out.Create(outPath.c_str(), nullptr));
  // With no array and an open file, the payload is written into the file.
  EXPECT_TRUE(ReadSubBlockPayload(a, nullptr, &out));
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(ReadWholeFile(outPath), payload);
  EXPECT_EQ(g_errors.exitCode, 0);
}

TEST_F(CommentTest, EmptyPayloadIsReadAsNothing) {
  Entry empty = testarc::Comment("");
  empty.name = "ACL";
  ArchiveFile a;
  ASSERT_TRUE(Open(a, ArchiveBytes({testarc::Block(empty), file})));
  ASSERT_GT(a.ReadNextHeader(), 0u);
  GrowArray<uint8_t> data;
  // The array is pre-sized so the test shows that an empty payload empties the array rather than
  // leaving it as it was.
  data.SetCount(5);
  EXPECT_TRUE(ReadSubBlockPayload(a, &data, nullptr));
  EXPECT_EQ(data.Count(), 0u);
}

TEST_F(CommentTest, ArchiveClosedByAWrongPassword) {
  FakeCipher cipher;
  const uint8_t salt[8] = {};
  std::string header = testarc::Header(testarc::File("x.txt", "abc"));
  // The archive is built by hand: marker, main block, eight zero salt bytes, then a file header
  // encrypted under "right" and followed by its data.
  std::string bytes = testarc::kMarker + testarc::MainBlock(0x0082) + std::string(8, '\0') +
                      FakeCipher::Encrypt(header, "right", salt) + "abc";
  KeySource keys;
  keys.password.Set("wrong");
  ArchiveFile a(&keys);
  a.headerCipher = &cipher;
  // Open succeeds, but the wrong password leaves the archive closed with its comment flag set. For
  // that reason ReadArchiveComment is called directly, since the ReadComment helper expects the
  // archive to stay open.
  ASSERT_TRUE(Open(a, bytes));
  EXPECT_TRUE(a.comment);
  EXPECT_FALSE(a.IsOpen());
  GrowArray<uint8_t> text;
  EXPECT_FALSE(ReadArchiveComment(a, &text));
  EXPECT_EQ(text.Count(), 0u);
}

TEST_F(CommentTest, CommentOfAnArchiveInsideAnExecutable) {
  // Five thousand bytes come before the archive, and the comment must still be found behind them.
  std::string bytes = std::string(5000, 'E') + ArchiveBytes({testarc::Block(testarc::Comment("script")), file});
  GrowArray<uint8_t> text;
  EXPECT_TRUE(ReadComment(bytes, &text));
  EXPECT_EQ(Text(text), "script");
}

}  // namespace
