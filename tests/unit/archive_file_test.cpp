/*
 * Tests ArchiveFile's opening and header walk on archives built in memory by the testarc helpers
 * and opened through the ArchiveTest fixture. The tests cover the marker search, main header
 * flags, CRC and encryption version, the comment look-ahead, each block type, damaged and cut
 * blocks, block and sub-block searches, attributes by host, and encrypted headers. Opening reads
 * the main header and looks ahead for a comment, leaving the position at the first block after the
 * main header. ReadNextHeader then returns the size of the header it read, 0 at the end or on
 * failure, and sets currentBlockPosition and nextBlockPosition; SkipToNextBlock moves to the
 * latter. Messages come back through Errors() and the exit code through g_errors. The encrypted
 * tests plug in a FakeCipher that records the last password and key variant.
 */
#include "archive/archive_file.h"

#include <gtest/gtest.h>

#include <string>

#include "archive_fixture.h"
#include "crypt/block_cipher.h"
#include "fake_cipher.h"
#include "platform/platform.h"
#include "report/log.h"

using testarc::Entry;

namespace {

const char kNotArchive[] = "The archive is either in unknown format or damaged";
const char kHeaderCorrupt[] = "The archive header is corrupt";
const char kUnexpectedEnd[] = "Unexpected end of archive";

// The main header is 13 bytes, so the first block starts at 7 + 13 = 20.
TEST_F(ArchiveTest, RecognisesABareArchive) {
  ArchiveFile a;
  ASSERT_TRUE(Open(a, ArchiveBytes({testarc::Block(testarc::File("x.txt", "abc")), testarc::EndBlock()})));
  EXPECT_EQ(a.startOffset, 0);
  EXPECT_EQ(a.Tell(), 20);  // the block after the main header
  EXPECT_EQ(a.mainHeader.start.type, 0x73);
  EXPECT_EQ(a.mainHeader.start.headerSize, 13);
  EXPECT_FALSE(a.volume);
  EXPECT_FALSE(a.solid);
  EXPECT_FALSE(a.comment);
  EXPECT_FALSE(a.encryptedHeaders);
  EXPECT_FALSE(a.brokenHeader);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(g_errors.exitCode, 0);
}

// 0x0001 marks a volume, 0x0002 a comment and 0x0008 solid; 0x000B is all three (1 + 2 + 8). The
// other bits set none of them, but the flags are kept as given.
TEST_F(ArchiveTest, CapturesTheMainHeaderFlags) {
  struct Case {
    uint16_t flags;
    bool volume, solid, comment;
  };
  const Case cases[] = {
      {0x0001, true, false, false},
      {0x0008, false, true, false},
      {0x0002, false, false, true},
      {0x0010 | 0x0004 | 0x0040 | 0x0100, false, false, false},  // no effect here
      {0x000B, true, true, true},
  };
  for (const Case& c : cases) {
    ArchiveFile a;
    ASSERT_TRUE(Open(a, ArchiveBytes({testarc::EndBlock()}, c.flags))) << c.flags;
    EXPECT_EQ(a.volume, c.volume) << c.flags;
    EXPECT_EQ(a.solid, c.solid) << c.flags;
    EXPECT_EQ(a.comment, c.comment) << c.flags;
    EXPECT_EQ(a.mainHeader.start.flags, c.flags);
  }
}

// The marker is found at the start, or anywhere from offset 7 up to where
// it still fits into the 7 + 524272 bytes scanned; never at offsets 1 to 6.
TEST_F(ArchiveTest, MarkerSearch) {
  struct Case {
    size_t prefix;
    bool found;
  };
  const Case cases[] = {{0, true},      {1, false},      {3, false},      {6, false},
                        {7, true},      {8, true},       {0x18A00, true}, {524272, true},
                        {524273, false}, {524279, false}, {600000, false}};
  const std::string archive = ArchiveBytes({testarc::Block(testarc::File("x.txt", "abc")), testarc::EndBlock()});
  for (const Case& c : cases) {
    // A prefix with a near miss of the marker in it.
    std::string prefix(c.prefix, 'M');
    // From a prefix of 41 bytes up, a six-byte near miss of the marker sits at offset 20, so a
    // partial match must not end the search.
    if (c.prefix > 40) prefix.replace(20, 6, "Tav!\x1A\x07");
    ArchiveFile a;
    EXPECT_EQ(Open(a, prefix + archive), c.found) << c.prefix;
    if (c.found) {
      EXPECT_EQ(a.startOffset, static_cast<int64_t>(c.prefix)) << c.prefix;
      // Positions count from the start of the file and startOffset records the prefix. The 37 is a
      // file header: 32 bytes of fields plus the five of "x.txt".
      EXPECT_EQ(a.Tell(), static_cast<int64_t>(c.prefix) + 20) << c.prefix;
      EXPECT_EQ(a.ReadNextHeader(), 37u) << c.prefix;
      EXPECT_STREQ(a.fileHeader.name, "x.txt");
    }
    EXPECT_TRUE(Errors().empty()) << c.prefix;
  }
}

TEST_F(ArchiveTest, ShortFilesAreNotArchivesAndSayNothing) {
  for (size_t size = 0; size < 7; ++size) {
    ArchiveFile a;
    // Files shorter than the 7-byte marker fail without any message or exit code.
    EXPECT_FALSE(Open(a, testarc::kMarker.substr(0, size))) << size;
  }
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(g_errors.exitCode, 0);
}

TEST_F(ArchiveTest, MarkerWithoutAMainHeader) {
  ArchiveFile a;
  EXPECT_FALSE(Open(a, testarc::kMarker));
  EXPECT_EQ(Errors(), Lines{kHeaderCorrupt});
}

TEST_F(ArchiveTest, MainHeaderCrcMismatch) {
  std::string bytes = ArchiveBytes({testarc::EndBlock()});
  // The flipped bit breaks the main header's CRC. Opening fails, but with the extra true argument
  // it succeeds after reporting again, and the exit code stays 0 either way.
  bytes[7 + 9] ^= 0x01;  // the position field
  {
    ArchiveFile a;
    EXPECT_FALSE(Open(a, bytes));
  }
  EXPECT_EQ(Errors(), Lines{kHeaderCorrupt});
  ArchiveFile broken;
  EXPECT_TRUE(Open(broken, bytes, true));
  EXPECT_EQ(Errors(), (Lines{kHeaderCorrupt, kHeaderCorrupt}));
  EXPECT_EQ(g_errors.exitCode, 0);
}

TEST_F(ArchiveTest, AnotherBlockInPlaceOfTheMainHeader) {
  // A file block where the main header belongs fails even with the extra true argument.
  std::string bytes = testarc::kMarker + testarc::Block(testarc::File("x.txt", "abc"));
  ArchiveFile a;
  EXPECT_FALSE(Open(a, bytes, true));
  EXPECT_EQ(Errors(), Lines{kHeaderCorrupt});
}

TEST_F(ArchiveTest, EncryptionVersion) {
  struct Case {
    int version;
    bool recognised;
    int exitCode;
  };
  // Versions up to 36 are accepted; 37 and above are refused with exit code 1 but no message. The
  // version is stored either way. A main header with a version byte is 14 bytes, hence a position
  // of 7 + 14 = 21.
  const Case cases[] = {{0, true, 0}, {29, true, 0}, {36, true, 0}, {37, false, 1}, {255, false, 1}};
  for (const Case& c : cases) {
    g_errors.exitCode = 0;
    std::string bytes = testarc::kMarker + testarc::MainBlock(0x0200, c.version) + testarc::EndBlock();
    ArchiveFile a;
    EXPECT_EQ(Open(a, bytes), c.recognised) << c.version;
    EXPECT_EQ(a.mainHeader.encryptionVersion, c.version);
    EXPECT_EQ(g_errors.exitCode, c.exitCode) << c.version;
    EXPECT_EQ(a.Tell(), 21) << c.version;
  }
  EXPECT_TRUE(Errors().empty());
}

// No room for a salt after the main header: the archive simply ends, and
// no password is asked for.
TEST_F(ArchiveTest, EncryptedHeadersCutBeforeTheirSaltEndTheArchive) {
  WipeCachedPassword();
  ArchiveFile a;
  // Flag 0x0080 marks encrypted headers, but only the 7-byte end block follows, too short for an
  // 8-byte salt.
  EXPECT_TRUE(Open(a, ArchiveBytes({testarc::EndBlock()}, 0x0080)));
  EXPECT_EQ(a.ReadNextHeader(), 0u);
  EXPECT_TRUE(ui.passwordQuestions.empty());
  EXPECT_EQ(g_errors.exitCode, 0);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArchiveTest, OpenArchiveReportsAndCloses) {
  std::string path = WriteArchive("MZ not an archive at all");
  ArchiveFile a;
  // Messages accumulate: the missing file adds "Cannot open" after the earlier one, and the good
  // archive adds none, leaving 2.
  EXPECT_FALSE(a.OpenArchive(path.c_str(), nullptr));
  EXPECT_FALSE(a.IsOpen());
  EXPECT_EQ(Errors(), Lines{kNotArchive});

  ArchiveFile missing;
  std::string absent = dir.File("absent.tav");
  EXPECT_FALSE(missing.OpenArchive(absent.c_str(), nullptr));
  EXPECT_EQ(Errors(), (Lines{kNotArchive, "Cannot open " + absent}));

  ArchiveFile good;
  std::string ok = WriteArchive(ArchiveBytes({testarc::EndBlock()}), "ok.tav");
  EXPECT_TRUE(good.OpenArchive(ok.c_str(), nullptr));
  EXPECT_TRUE(good.IsOpen());
  EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(ArchiveTest, NextVolumeThatIsNoArchiveIsFatal) {
  std::string path = WriteArchive("no archive here");
  // EXPECT_EXIT runs this in a child process: a next volume that is no archive ends the run with
  // exit code 2, while one with flag 0x0001 opens and sets volume.
  EXPECT_EXIT(
      {
        ArchiveFile a;
        a.Open(path.c_str(), nullptr, false, false);
        a.RecogniseNextVolume();
      },
      ::testing::ExitedWithCode(2), "");
  std::string good = WriteArchive(ArchiveBytes({testarc::EndBlock()}, 0x0001), "v2.tav");
  ArchiveFile a;
  ASSERT_TRUE(a.Open(good.c_str(), nullptr, false, false));
  a.RecogniseNextVolume();
  EXPECT_TRUE(a.volume);
}

// A "CMT" sub-block before the first file marks a comment; the look-ahead
// leaves the file and the block positions where they were.
TEST_F(ArchiveTest, CommentLookAhead) {
  struct Case {
    const char* what;
    std::string bytes;
    bool comment;
  };
  // Sub-blocks named "ACL" and "cmt" do not count as comments.
  Entry other = testarc::Comment("acl");
  other.name = "ACL";
  Entry lower = testarc::Comment("x");
  lower.name = "cmt";
  const std::string file = testarc::Block(testarc::File("x.txt", "abc"));
  const std::string cmt = testarc::Block(testarc::Comment("script"));
  // The comment is found as the first block, after another sub-block, or alone. It is not found
  // after the first file, after an unknown 0x77 block, or when named in lower case.
  const Case cases[] = {
      {"none", ArchiveBytes({file, testarc::EndBlock()}), false},
      {"first block", ArchiveBytes({cmt, file, testarc::EndBlock()}), true},
      {"after another sub-block", ArchiveBytes({testarc::Block(other), cmt, file}), true},
      {"after the first file", ArchiveBytes({file, cmt, testarc::EndBlock()}), false},
      {"after an unknown block", ArchiveBytes({testarc::LongBlock(0x77, "zz"), cmt}), false},
      {"name compared exactly", ArchiveBytes({testarc::Block(lower), file}), false},
      {"only a comment", ArchiveBytes({cmt}), true},
  };
  for (const Case& c : cases) {
    ArchiveFile a;
    ASSERT_TRUE(Open(a, c.bytes)) << c.what;
    EXPECT_EQ(a.comment, c.comment) << c.what;
    EXPECT_EQ(a.Tell(), 20) << c.what;
    EXPECT_EQ(a.currentBlockPosition, 7) << c.what;
    EXPECT_EQ(a.nextBlockPosition, 20) << c.what;
  }
}

// During the look-ahead the bad CRC goes unreported; ReadNextHeader reports it once, with exit
// code 1.
TEST_F(ArchiveTest, LookAheadDoesNotReportWhatTheWalkReportsAgain) {
  Entry bad = testarc::File("bad.txt", "abc");
  bad.badCrc = true;
  ArchiveFile a;
  ASSERT_TRUE(Open(a, ArchiveBytes({testarc::Block(bad), testarc::EndBlock()})));
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(g_errors.exitCode, 0);
  EXPECT_GT(a.ReadNextHeader(), 0u);
  EXPECT_EQ(Errors(), Lines{Corrupt("bad.txt")});
  EXPECT_EQ(g_errors.exitCode, 1);
}

TEST_F(ArchiveTest, WalksEveryBlockType) {
  Entry dir = testarc::File("folder", "");
  dir.flags = 0x00E0;
  dir.attributes = 0x10;
  Entry big = testarc::File("big.bin", "0123456789");
  big.flags = 0x0100;
  std::string noted76 = testarc::Finish(testarc::BlockStartBytes(0x76, 0) + "abcd");
  std::string oldComment = testarc::BlockStartBytes(0x75, 0, 30) + std::string(23, 'c');
  oldComment = testarc::Finish(oldComment, 13, true);
  const std::string blocks[] = {
      testarc::Block(testarc::Comment("script")),  // 0x7A
      testarc::Block(testarc::File("a.txt", "hello")),
      testarc::Block(dir),
      testarc::Block(big),
      testarc::LongBlock(0x77, "long data"),
      noted76,
      oldComment,
      testarc::EndBlock(0x000B, 0x11223344, 2),
  };
  const uint8_t types[] = {0x7A, 0x74, 0x74, 0x74, 0x77, 0x76, 0x75, 0x7B};
  // Header sizes: 35 for the CMT sub-block (32 + 3), 37 and 38 for "a.txt" and "folder", and 47
  // for big.bin (32 + 7 plus 8 bytes of high size fields under flag 0x0100). The long and 0x76
  // blocks take 11 (7 + 4), the old comment 13, and the end block 13 with its CRC and volume
  // number (7 + 4 + 2).
  const size_t headerBytes[] = {35, 37, 38, 47, 11, 11, 13, 13};
  std::string bytes = testarc::kMarker + testarc::MainBlock();
  for (const std::string& b : blocks) bytes += b;

  ArchiveFile a;
  ASSERT_TRUE(Open(a, bytes));
  int64_t position = 20;
  for (size_t i = 0; i < CountOf(blocks); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a.ReadNextHeader(), headerBytes[i]);
    EXPECT_EQ(a.currentBlockType, types[i]);
    EXPECT_EQ(a.currentBlockPosition, position);
    position += static_cast<int64_t>(blocks[i].size());
    EXPECT_EQ(a.nextBlockPosition, position);
    // Each header's computed CRC must equal the stored one, so no block here counts as broken.
    EXPECT_EQ(a.computedHeaderCrc, a.block.headerCrc);
    a.SkipToNextBlock();
  }
  EXPECT_EQ(a.ReadNextHeader(), 0u);  // the end of the file after the end block
  EXPECT_EQ(a.endHeader.start.flags, 0x000B);
  EXPECT_EQ(a.endHeader.dataCrc, 0x11223344u);
  EXPECT_EQ(a.endHeader.volumeNumber, 2);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(g_errors.exitCode, 0);
}

// Size 25 is the 13 bytes plus 12 comment bytes, so the end block starts at 7 + 25 = 32.
TEST_F(ArchiveTest, MainHeaderWithOldCommentIsReadAs13Bytes) {
  // The main header's size counts an old-style comment after its 13 bytes;
  // its CRC covers only those.
  std::string main = testarc::BlockStartBytes(0x73, 0x0002, 25);
  testarc::Put2(main, 0);
  testarc::Put4(main, 0);
  main = testarc::Finish(main, std::string::npos, true) + std::string(12, 'c');
  std::string bytes = testarc::kMarker + main + testarc::EndBlock();
  ArchiveFile a;
  ASSERT_TRUE(Open(a, bytes));
  EXPECT_TRUE(a.comment);
  EXPECT_EQ(a.Tell(), 32);
  EXPECT_EQ(a.ReadNextHeader(), 7u);
  EXPECT_EQ(a.currentBlockType, 0x7B);
}

// Each damaged or cut block: what ReadNextHeader returns and reports.
TEST_F(ArchiveTest, DamagedAndCutBlocks) {
  const std::string good = testarc::Block(testarc::File("a.txt", "hello"));
  Entry badCrc = testarc::File("b.txt", "data");
  badCrc.badCrc = true;
  Entry oemName = testarc::File("Gr\x81n.txt", "data");
  oemName.badCrc = true;
  Entry badSub = testarc::Comment("script");
  badSub.badCrc = true;
  Entry tooSmall = testarc::File("c.txt", "data");
  tooSmall.headerSize = 30;
  // These blocks are built raw: a header size of 6, a long block whose data size 0xFFFFFFF0 runs
  // far past the file, and a file whose packed size has all bits set.
  std::string sizeBelow7 = testarc::BlockStartBytes(0x74, 0, 6) + std::string(40, 'z');
  std::string hugeLong = testarc::BlockStartBytes(0x77, 0x8000);
  testarc::Put4(hugeLong, 0xFFFFFFF0);
  hugeLong = testarc::Finish(hugeLong);
  Entry hugeSizes = testarc::File("h.txt", "");
  hugeSizes.flags = 0x0100;
  hugeSizes.packedHigh = 0xFFFFFFFF;
  hugeSizes.packedLow = 0xFFFFFFFF;

  struct Case {
    const char* what;
    std::string block;
    size_t firstResult;  // of the read of the block
    Lines errors;        // after reading the block and the next one
    int exitCode;
    bool broken;
  };
  const Case cases[] = {
      {"clean end without end block", "", 0, {}, 0, false},
      {"block start cut", good.substr(0, 4), 0, {kUnexpectedEnd}, 1, false},
      {"header cut", good.substr(0, 20), 0, {kUnexpectedEnd}, 1, false},
      {"data cut", good.substr(0, good.size() - 2), 37, {kUnexpectedEnd}, 1, false},
      {"file header CRC", testarc::Block(badCrc), 37, {Corrupt("b.txt")}, 1, true},
      {"OEM name in the message", testarc::Block(oemName), 40, {Corrupt("Gr\xFCn.txt")}, 1, true},
      {"sub-block header CRC", testarc::Block(badSub), 35, {Corrupt("CMT- ???")}, 1, true},
      {"header size below 7", sizeBelow7, 0, {Corrupt("???")}, 3, true},
      {"header too small for its fields", testarc::Block(tooSmall), 0, {Corrupt("???")}, 3, true},
      {"long block beyond the end", hugeLong, 11, {kUnexpectedEnd}, 1, false},
      {"packed size beyond the end", testarc::Header(hugeSizes), 45, {kUnexpectedEnd}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_errors.exitCode = 0;
    ui.lines.clear();
    ArchiveFile a;
    // Each case is the only block, with no end block after it.
    ASSERT_TRUE(Open(a, ArchiveBytes({c.block})));
    EXPECT_TRUE(Errors().empty());  // the look-ahead stays quiet
    size_t first = a.ReadNextHeader();
    EXPECT_EQ(first, c.firstResult);
    if (first != 0) {
      a.SkipToNextBlock();
      // Whatever the first read gave, the read after skipping finds the end.
      EXPECT_EQ(a.ReadNextHeader(), 0u);
    }
    EXPECT_EQ(Errors(), c.errors);
    EXPECT_EQ(g_errors.exitCode, c.exitCode);
    EXPECT_EQ(a.brokenHeader, c.broken);
  }
}

// A header that fails its CRC is still walked past, so all three names are listed and only one
// message appears.
TEST_F(ArchiveTest, FileHeaderCrcMismatchLetsTheWalkGoOn) {
  Entry bad = testarc::File("b.txt", "bb");
  bad.badCrc = true;
  ArchiveFile a;
  ASSERT_TRUE(Open(a, ArchiveBytes({testarc::Block(testarc::File("a.txt", "a")), testarc::Block(bad),
                                   testarc::Block(testarc::File("c.txt", "c")), testarc::EndBlock()})));
  std::vector<std::string> names;
  while (a.ReadNextHeader() != 0 && a.currentBlockType != 0x7B) {
    names.push_back(a.fileHeader.name);
    a.SkipToNextBlock();
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(Errors(), Lines{Corrupt("b.txt")});
  EXPECT_EQ(g_errors.exitCode, 1);
}

// The CRC kept for later checks is the one the header was checked with.
TEST_F(ArchiveTest, FieldsOnlyCrcIsTheOneKept) {
  // With flag 0x0008 the trailing bytes lie outside the CRC; the computed CRC still matches and
  // nothing is reported.
  Entry e = testarc::File("f.txt", "payload");
  e.flags = 0x0008;
  e.trailing = "uncovered";
  ArchiveFile a;
  ASSERT_TRUE(Open(a, ArchiveBytes({testarc::Block(e)})));
  ASSERT_GT(a.ReadNextHeader(), 0u);
  EXPECT_EQ(a.computedHeaderCrc, a.fileHeader.start.headerCrc);
  EXPECT_FALSE(a.brokenHeader);
  EXPECT_TRUE(Errors().empty());
}

// FindBlockOfType returns the found header's size and stops after that header; at the end block it
// returns 0 with 0x7B current. Seek(20, 0) returns to the first block. FindSubBlock needs an exact
// name and returns 0, silently, on a miss or when there is no end block.
TEST_F(ArchiveTest, FindBlockOfTypeAndFindSubBlock) {
  Entry acl = testarc::Comment("acl");
  acl.name = "ACL";
  const std::string bytes =
      ArchiveBytes({testarc::Block(acl), testarc::Block(testarc::Comment("script")),
                    testarc::Block(testarc::File("a.txt", "a")), testarc::EndBlock()});
  ArchiveFile a;
  ASSERT_TRUE(Open(a, bytes));
  EXPECT_EQ(a.FindBlockOfType(0x74), 37u);
  EXPECT_STREQ(a.fileHeader.name, "a.txt");
  // a.txt has one byte of data, so after the header the position is one short of the next block.
  EXPECT_EQ(a.Tell(), a.nextBlockPosition - 1);  // after its header, before its data
  a.SkipToNextBlock();
  EXPECT_EQ(a.FindBlockOfType(0x74), 0u);  // stops at the end block
  EXPECT_EQ(a.currentBlockType, 0x7B);

  a.Seek(20, 0);
  EXPECT_EQ(a.FindBlockOfType(0x7B), 7u);
  a.Seek(20, 0);
  EXPECT_GT(a.FindSubBlock("CMT"), 0u);
  EXPECT_STREQ(a.subHeader.name, "CMT");
  a.Seek(20, 0);
  EXPECT_EQ(a.FindSubBlock("cmt"), 0u);
  a.Seek(20, 0);
  EXPECT_EQ(a.FindSubBlock("STM"), 0u);
  EXPECT_EQ(a.currentBlockType, 0x7B);

  ArchiveFile noEnd;
  ASSERT_TRUE(Open(noEnd, ArchiveBytes({testarc::Block(testarc::File("a.txt", "a"))})));
  EXPECT_EQ(noEnd.FindSubBlock("CMT"), 0u);
  EXPECT_TRUE(Errors().empty());
}

// The walk checks for an abort every 128th header; once the first 100 ms of
// checking have passed, each check dispatches one message.
TEST_F(ArchiveTest, FindBlockOfTypeChecksForAbortEvery128Headers) {
  std::string bytes = testarc::kMarker + testarc::MainBlock();
  // 300 one-byte comment blocks give the walk enough headers for two checks before it reaches the
  // end block.
  for (int i = 0; i < 300; ++i) bytes += testarc::Block(testarc::Comment("x"));
  bytes += testarc::EndBlock();
  ArchiveFile a;
  ASSERT_TRUE(Open(a, bytes));
  BreakCheck();
  // Sleeping 150 ms after BreakCheck gets past the first 100 ms, so each check pumps.
  plat::SleepMs(150);
  int before = ui.pumps;
  EXPECT_EQ(a.FindBlockOfType(0x74), 0u);
  EXPECT_EQ(ui.pumps - before, 2);  // at the 128th and the 256th header
}

TEST_F(ArchiveTest, DirectoryVolumeLabelAndAttributes) {
  struct Case {
    uint8_t host;
    uint16_t flags;
    uint32_t attributes;
    bool directory, label;
    uint32_t normalised;
  };
  // A directory needs all of 0x00E0 in the flags, so 0x0060 is not one. Hosts 1 and 2 take bit
  // 0x08 as a volume label and keep their attributes, as does host 0. Hosts 3, 5 and 6 are never
  // labels, and their attributes become 0x10 for directories and 0x20 for files.
  const Case cases[] = {
      {0, 0x00E0, 0x10, true, false, 0x10},   {2, 0x0060, 0x20, false, false, 0x20},
      {2, 0, 0x08, false, true, 0x08},        {1, 0, 0x29, false, true, 0x29},
      {3, 0, 0x08, false, false, 0x20},       {3, 0x00E0, 0x41ED, true, false, 0x10},
      {5, 0, 0x81A4, false, false, 0x20},     {6, 0x00E0, 0x1234, true, false, 0x10},
  };
  for (const Case& c : cases) {
    Entry e = testarc::File("e", "");
    e.host = c.host;
    e.flags = c.flags;
    e.attributes = c.attributes;
    ArchiveFile a;
    ASSERT_TRUE(Open(a, ArchiveBytes({testarc::Block(e)})));
    ASSERT_GT(a.ReadNextHeader(), 0u);
    SCOPED_TRACE(testing::Message() << "host " << int(c.host) << " attributes " << c.attributes);
    EXPECT_EQ(a.IsDirectory(), c.directory);
    EXPECT_EQ(a.IsVolumeLabel(), c.label);
    a.NormaliseAttributes();
    EXPECT_EQ(a.fileHeader.attributes, c.normalised);
  }
}

TEST_F(ArchiveTest, KeysPassedOrOwn) {
  ArchiveFile own;
  // An archive built without keys owns a KeySource with an empty password and is not open for
  // sharing; one built with keys uses exactly that object.
  ASSERT_NE(own.keys, nullptr);
  EXPECT_TRUE(own.keys->password.IsEmpty());
  EXPECT_FALSE(own.openShared);
  KeySource keys;
  ArchiveFile passed(&keys);
  EXPECT_EQ(passed.keys, &keys);
}

// ---- Encrypted headers, through a stand-in cipher ---------------------------

class EncryptedArchiveTest : public ArchiveTest {
 protected:
  // salt + the header encrypted and padded to 16 bytes + the data.
  static std::string Encrypted(const std::string& header, const std::string& data,
                               const char* password, uint8_t saltByte, bool variant36 = false) {
    uint8_t salt[8];
    // Salt bytes run saltByte, saltByte + 1, and so on; starting at 0x10 or 0x20 lets
    // headerSalt[0] show which block was read.
    for (int i = 0; i < 8; ++i) salt[i] = static_cast<uint8_t>(saltByte + i);
    return std::string(reinterpret_cast<const char*>(salt), 8) +
           FakeCipher::Encrypt(header, password, salt, variant36) + data;
  }
  static std::string EncryptedArchive(const char* password, int encryptionVersion = 29) {
    // Flags 0x0280 combine 0x0200 with 0x0080, which marks encrypted headers; version 36 and above
    // selects the key variant.
    bool variant36 = encryptionVersion >= 36;
    Entry file = testarc::File("secret.txt", "0123456789");
    return testarc::kMarker + testarc::MainBlock(0x0280, encryptionVersion) +
           Encrypted(testarc::Header(file), file.payload, password, 0x10, variant36) +
           Encrypted(testarc::EndBlock(), "", password, 0x20, variant36);
  }
  bool OpenEncrypted(ArchiveFile& a, const std::string& bytes) {
    // The cipher is set before Open because the comment look-ahead already decrypts the first
    // header.
    a.headerCipher = &cipher;
    return Open(a, bytes);
  }
  FakeCipher cipher;
};

TEST_F(EncryptedArchiveTest, ReadsWithThePresetPassword) {
  KeySource keys;
  keys.password.Set("secret");
  ArchiveFile a(&keys);
  ASSERT_TRUE(OpenEncrypted(a, EncryptedArchive("secret")));
  EXPECT_TRUE(a.encryptedHeaders);
  // 42 is 32 bytes of fields plus "secret.txt".
  ASSERT_EQ(a.ReadNextHeader(), 42u);
  EXPECT_STREQ(a.fileHeader.name, "secret.txt");
  EXPECT_EQ(a.headerSalt[0], 0x10);
  // 8 bytes of salt + 42 bytes padded to 48 + 10 bytes of data
  EXPECT_EQ(a.nextBlockPosition, 21 + 8 + 48 + 10);
  EXPECT_EQ(a.Tell(), 21 + 8 + 48);  // the data starts after the padding
  a.SkipToNextBlock();
  EXPECT_EQ(a.ReadNextHeader(), 7u);
  EXPECT_EQ(a.currentBlockType, 0x7B);
  EXPECT_EQ(a.headerSalt[0], 0x20);
  EXPECT_EQ(cipher.lastPassword, "secret");
  EXPECT_FALSE(cipher.lastVariant36);
  EXPECT_TRUE(ui.passwordQuestions.empty());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(EncryptedArchiveTest, Version36SelectsTheKeyVariant) {
  KeySource keys;
  keys.password.Set("pw");
  ArchiveFile a(&keys);
  ASSERT_TRUE(OpenEncrypted(a, EncryptedArchive("pw", 36)));
  ASSERT_GT(a.ReadNextHeader(), 0u);
  EXPECT_TRUE(cipher.lastVariant36);
}

TEST_F(EncryptedArchiveTest, AHeaderOf20BytesTakes40) {
  std::string odd = testarc::Finish(testarc::BlockStartBytes(0x79, 0) + std::string(13, 'p'));
  ASSERT_EQ(odd.size(), 20u);
  std::string bytes = testarc::kMarker + testarc::MainBlock(0x0080) + Encrypted(odd, "", "pw", 1) +
                      Encrypted(testarc::EndBlock(), "", "pw", 2);
  KeySource keys;
  keys.password.Set("pw");
  ArchiveFile a(&keys);
  ASSERT_TRUE(OpenEncrypted(a, bytes));
  EXPECT_EQ(a.ReadNextHeader(), 20u);
  // 20 bytes pad up to two 16-byte blocks, 32, plus 8 of salt.
  EXPECT_EQ(a.nextBlockPosition - a.currentBlockPosition, 8 + 32);
}

// The first encrypted header is read while the comment is looked for: the
// question comes then, with the archive's name, and its answer serves every
// later archive object of the run without another question.
TEST_F(EncryptedArchiveTest, WithoutAPasswordTheLookAheadAsksOnce) {
  // The question comes while opening and names the archive's path. The second object reads without
  // asking, and wiping at the end keeps the answer out of later tests.
  WipeCachedPassword();
  ui.passwordAnswers.push_back("secret");
  ArchiveFile a;
  ASSERT_TRUE(OpenEncrypted(a, EncryptedArchive("secret")));
  EXPECT_EQ(ui.passwordQuestions, std::vector<std::string>{path});
  ASSERT_EQ(a.ReadNextHeader(), 42u);
  EXPECT_STREQ(a.fileHeader.name, "secret.txt");
  ArchiveFile again;
  ASSERT_TRUE(OpenEncrypted(again, EncryptedArchive("secret")));
  ASSERT_EQ(again.ReadNextHeader(), 42u);
  EXPECT_EQ(ui.passwordQuestions.size(), 1u);
  EXPECT_TRUE(Errors().empty());
  WipeCachedPassword();
}

// Cancel, or OK with nothing typed: nothing can be read, the run ends.
TEST_F(EncryptedArchiveTest, WithoutAnAnswerTheRunEndsAsAUserBreak) {
  WipeCachedPassword();
  // An empty answer, or none queued at all, ends the child process with exit code 255.
  EXPECT_EXIT(
      {
        ui.passwordAnswers.push_back("");
        ArchiveFile a;
        OpenEncrypted(a, EncryptedArchive("secret"));
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_EXIT(
      {
        ArchiveFile a;
        OpenEncrypted(a, EncryptedArchive("secret"));
      },
      ::testing::ExitedWithCode(255), "");
}

// Whatever the wrong key makes of the header (a size below 7, one beyond
// the file, fields that overrun), the verdict is the wrong password.
TEST_F(EncryptedArchiveTest, WrongPasswordClosesTheArchive) {
  // Twenty wrong passwords. Open still succeeds because the marker and main header are plain, but
  // the look-ahead then fails, closes the archive and sets exit code 3.
  const std::string bytes = EncryptedArchive("secret");
  for (int i = 0; i < 20; ++i) {
    std::string wrong = "wrong" + std::to_string(i);
    SCOPED_TRACE(wrong);
    g_errors.exitCode = 0;
    ui.lines.clear();
    KeySource keys;
    keys.password.Set(wrong.c_str());
    ArchiveFile a(&keys);
    EXPECT_TRUE(OpenEncrypted(a, bytes));  // found by the look-ahead
    EXPECT_FALSE(a.IsOpen());
    EXPECT_TRUE(a.brokenHeader);
    EXPECT_EQ(g_errors.exitCode, 3);
    EXPECT_EQ(Errors(), Lines{"CRC failed in the encrypted file " + path + " (wrong password ?)"});
    EXPECT_EQ(a.ReadNextHeader(), 0u);  // reading on finds the end
    EXPECT_EQ(a.FindSubBlock("CMT"), 0u);
  }
}

// An encrypted end block with flag 0x0004 may fail its CRC when the 7 bytes
// before the read position are zero.
TEST_F(EncryptedArchiveTest, EndBlockWithAZeroTail) {
  std::string end = testarc::EndBlock(0x0004);
  // Changes the stored CRC's first byte. In zeroTail the last 7 bytes of the encrypted end block,
  // those just before the read position once it is read, are zeros. That case reads as the 7-byte
  // end block, while the other fails and closes the archive.
  end[0] ^= 0x33;  // a CRC that does not match
  std::string withTail = Encrypted(end, "", "pw", 5);
  std::string zeroTail = withTail;
  zeroTail.replace(zeroTail.size() - 7, 7, std::string(7, '\0'));
  struct Case {
    const char* what;
    std::string endBlock;
    size_t result;
  };
  const Case cases[] = {{"zero tail", zeroTail, 7}, {"other tail", withTail, 0}};
  Entry file = testarc::File("f.txt", "data");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeySource keys;
    keys.password.Set("pw");
    ArchiveFile a(&keys);
    ASSERT_TRUE(OpenEncrypted(a, testarc::kMarker + testarc::MainBlock(0x0080) +
                                     Encrypted(testarc::Header(file), file.payload, "pw", 9) +
                                     c.endBlock));
    ASSERT_EQ(a.ReadNextHeader(), 37u);
    a.SkipToNextBlock();
    EXPECT_EQ(a.ReadNextHeader(), c.result);
    EXPECT_EQ(a.IsOpen(), c.result != 0);
  }
}

}  // namespace
