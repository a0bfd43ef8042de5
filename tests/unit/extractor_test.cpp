// The extraction driver over hand-built archives: what is created, what is
// logged, the exit code and the count of files attempted.
#include "extract/extractor.h"

#include <gtest/gtest.h>

#include <string>

#include "extract_fixture.h"
#include "fake_file_cipher.h"
#include "util/nt_version.h"
#include "util/time_record.h"

using testarc::Block;
using testarc::Entry;
using testarc::File;

namespace {

constexpr uint16_t kSolid = 0x0008;

Entry Folder(const std::string& name, uint32_t attributes = 0x10) {
  Entry e = File(name, "");
  e.flags = 0x00E0;
  e.version = 20;
  e.attributes = attributes;
  return e;
}

Entry WithFlags(Entry e, uint16_t flags) {
  e.flags = static_cast<uint16_t>(e.flags | flags);
  return e;
}

std::string Archive(std::initializer_list<Entry> entries, uint16_t mainFlags = 0) {
  std::string out = testarc::kMarker + testarc::MainBlock(mainFlags);
  for (const Entry& e : entries) out += Block(e);
  return out + testarc::EndBlock();
}

using ExtractorTest = ExtractTest;

TEST_F(ExtractorTest, FilesFoldersTimesAndAttributes) {
  Entry readOnly = File("docs\\ro.txt", "read only");
  readOnly.attributes = 0x21;
  Entry unixHost = File("unix.txt", "from unix");
  unixHost.host = 3;
  unixHost.attributes = 0x81A4;  // a mode, not attributes: replaced by 0x20
  EXPECT_EQ(Extract(Archive({File("a.txt", "alpha"), readOnly, Folder("empty"),
                             File("zero.txt", ""), unixHost})),
            5u);
  EXPECT_EQ(Contents("a.txt"), "alpha");
  EXPECT_EQ(Contents("docs\\ro.txt"), "read only");
  EXPECT_EQ(Contents("zero.txt"), "");
  EXPECT_EQ(Contents("unix.txt"), "from unix");
  EXPECT_TRUE(IsDirectoryAttributes(GetPathAttributes(Out("empty").c_str(), nullptr)));
  EXPECT_EQ(GetPathAttributes(Out("docs\\ro.txt").c_str(), nullptr) & 1, 1u);
  EXPECT_EQ(GetPathAttributes(Out("unix.txt").c_str(), nullptr) & 1, 0u);
  TimeRecord expected;
  DosTimeToRecord(&expected, 0x204618E5);
  for (const char* name : {"a.txt", "zero.txt", "docs\\ro.txt"}) {
    FoundEntry found;
    ASSERT_TRUE(FindOne(Out(name).c_str(), nullptr, &found)) << name;
    EXPECT_EQ(RecordToDosTime(found.modified), 0x204618E5u) << name;
  }
  EXPECT_EQ(Log(), Lines({"Extracting a.txt", "Extracting docs\\ro.txt", "Extracting empty",
                          "Extracting zero.txt", "Extracting unix.txt"}));
  EXPECT_EQ(g_errors.exitCode, 0);
}

TEST_F(ExtractorTest, IntoTheCurrentFolder) {
  ExtractOptions options;
  options.intoCurrentFolder = true;
  EXPECT_EQ(Extract(Archive({File("sub\\here.txt", "here")}), options), 1u);
  EXPECT_EQ(Contents("sub\\here.txt"), "here");
  EXPECT_EQ(g_errors.exitCode, 0);
}

// A file whose data does not match its CRC is not left behind, also when
// its length was set ahead.
TEST_F(ExtractorTest, CrcFailureDeletesTheOutput) {
  Entry bad = File("bad.txt", "damaged data");
  bad.dataCrc = 0x12345678;
  Entry badBig = File("big.bin", std::string(200000, 'b'));
  badBig.dataCrc = 0;
  EXPECT_EQ(Extract(Archive({File("ok1.txt", "ok"), bad, badBig, File("ok2.txt", "fine")})), 4u);
  EXPECT_FALSE(Exists("bad.txt"));
  EXPECT_FALSE(Exists("big.bin"));
  EXPECT_EQ(Contents("ok2.txt"), "fine");
  EXPECT_EQ(Errors(), Lines({"CRC failed in bad.txt", "CRC failed in big.bin"}));
  EXPECT_EQ(g_errors.exitCode, 3);
}

// Stored data that ends before the recorded size (the CRC field made for
// what is there) gives the bytes there are, not zeros after them.
TEST_F(ExtractorTest, ShortStoredDataLeavesNoPadding) {
  Entry e = File("short.txt", "only this");
  e.unpackedLow = 50;
  EXPECT_EQ(Extract(Archive({e})), 1u);
  EXPECT_EQ(Contents("short.txt"), "only this");
  EXPECT_EQ(g_errors.exitCode, 0);
}

TEST_F(ExtractorTest, HostileNamesStayInsideTheDestination) {
  struct Case {
    std::string archived;
    const char* created;  // below "out"
  };
  const Case cases[] = {
      {"..\\..\\up.txt", "up.txt"},           {"C:\\Windows\\drive.txt", "Windows\\drive.txt"},
      {"\\\\srv\\share\\unc.txt", "unc.txt"}, {"\\root.txt", "root.txt"},
      {"/abs/slash.txt", "abs\\slash.txt"},   {"a\\..\\..\\..\\mid.txt", "mid.txt"},
      {"C:..\\cdot.txt", "cdot.txt"},         {"x\\...\\three.txt", "three.txt"},
      {"..\\/..\\/mixed.txt", "mixed.txt"},
  };
  std::string bytes = testarc::kMarker + testarc::MainBlock();
  for (const Case& c : cases) bytes += Block(File(c.archived, c.created));
  // The Unicode name is made safe as well, and it is the one created.
  Entry wide = File("..\\..\\w\xC3\xA9.txt", "wide");
  wide.flags = 0x0200;
  // Of ".." nothing is left: the destination itself is not touched.
  bytes +=
      Block(wide) + Block(File("..", "dots")) + Block(Folder("..", 0x07)) + testarc::EndBlock();
  g_run.overwriteAll = 1;
  Extract(bytes);
  EXPECT_EQ(Errors(),
            Lines({"Cannot create " + dest + "\\", "Cannot create folder " + dest + "\\"}));
  EXPECT_EQ(GetPathAttributes(dest.c_str(), nullptr), 0x10u);
  for (const Case& c : cases) EXPECT_EQ(Contents(c.created), c.created) << c.archived;
  DiskFile created;  // by the Unicode name, or in ANSI where that is not used
  std::u16string wideName = WideDest() + u"/w\u00e9.txt";
  ASSERT_TRUE(created.Open(Out("w\xE9.txt").c_str(), wideName.c_str(), false, false));
  char data[8];
  int n = created.Read(data, sizeof(data));
  EXPECT_EQ(std::string(data, n > 0 ? static_cast<size_t>(n) : 0), "wide");
  // Nothing but "out" and the archive beside it; nothing above the test folder.
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    ++entries;
    EXPECT_TRUE(entry.path().filename() == "out" || entry.path().extension() == ".tav")
        << entry.path();
  }
  EXPECT_EQ(entries, 2u);
  EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "up.txt"));
}

TEST_F(ExtractorTest, ReservedAndVersionedEntries) {
  struct Case {
    const char* what;
    uint16_t mainFlags;
    Lines log;
  };
  Entry versioned = WithFlags(File("old.txt", "version 1"), 0x0800);
  versioned.dataCrc = 0;  // never checked: not extracted
  const Case cases[] = {
      {"plain", 0, {"Extracting keep.txt"}},
      // In a solid archive the data still passes through, without output.
      {"solid",
       kSolid,
       {"Skipping sub\\__TAV_setup.dat", "Skipping old.txt", "Extracting keep.txt"}},
  };
  g_run.overwriteAll = 1;  // the same names twice
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.lines.clear();
    EXPECT_EQ(
        Extract(Archive({File("sub\\__TAV_setup.dat", "own"), versioned, File("keep.txt", "k")},
                        c.mainFlags)),
        1u);
    EXPECT_FALSE(Exists("sub\\__TAV_setup.dat"));
    EXPECT_FALSE(Exists("old.txt"));
    EXPECT_EQ(Contents("keep.txt"), "k");
    EXPECT_EQ(Log(), c.log);
  }
  EXPECT_EQ(g_errors.exitCode, 0);
}

// Entries that are passed through only to keep a solid stream whole count
// nothing, write nothing and check nothing.
TEST_F(ExtractorTest, SolidSkippingBookkeeping) {
  Put("kept.txt", "existing");
  Entry skippedBad = File("__tav_bad", "x");
  skippedBad.dataCrc = 0;
  ui.replaceAnswers = {kReplaceNo};
  EXPECT_EQ(Extract(Archive({File("kept.txt", "new data"), skippedBad, File("after.txt", "after")},
                            kSolid)),
            1u);
  EXPECT_EQ(Contents("kept.txt"), "existing");
  EXPECT_EQ(Contents("after.txt"), "after");
  EXPECT_EQ(Log(), Lines({"Extracting kept.txt", "Skipping __tav_bad", "Extracting after.txt"}));
  EXPECT_EQ(g_errors.exitCode, 0);
}

TEST_F(ExtractorTest, UnknownMethods) {
  Entry old = File("old.bin", "packed by an old version");
  old.version = 20;
  old.method = 0x33;
  g_run.overwriteAll = 1;  // the same names twice
  for (uint16_t mainFlags : {0, 0x0008}) {
    SCOPED_TRACE(mainFlags);
    ui.lines.clear();
    g_errors.exitCode = 0;
    EXPECT_EQ(Extract(Archive({old, File("next.txt", "next")}, mainFlags)), 1u);
    EXPECT_FALSE(Exists("old.bin"));
    EXPECT_EQ(Log(),
              Lines({"Extracting old.bin", "!Unknown method in old.bin", "Extracting next.txt"}));
    EXPECT_EQ(g_errors.exitCode, 1);
  }
}

// A packed entry of a version no decoder takes is of an unknown method and
// writes nothing; one the decoder takes but whose data is damaged fails its
// CRC and leaves no file behind.
TEST_F(ExtractorTest, PackedEntriesOfUnknownVersionOrDamaged) {
  Entry unknown = File("unknown.bin", "not really packed");
  unknown.method = 0x33;
  unknown.version = 30;
  Entry damaged = File("damaged.bin", "not really packed");
  damaged.method = 0x33;
  EXPECT_EQ(Extract(Archive({unknown, damaged})), 1u);
  EXPECT_FALSE(Exists("unknown.bin"));
  EXPECT_FALSE(Exists("damaged.bin"));
  EXPECT_EQ(Errors(), Lines({"Unknown method in unknown.bin", "CRC failed in damaged.bin"}));
  EXPECT_EQ(g_errors.exitCode, 3);
}

TEST_F(ExtractorTest, EncryptedEntries) {
  const uint8_t salt[8] = {9, 8, 7, 6, 5, 4, 3, 2};
  Entry secret = File("secret.txt", "");
  secret.flags = 0x0404;
  secret.salt = std::string(reinterpret_cast<const char*>(salt), 8);
  secret.payload = FakeCipher::Encrypt("the secret", "pw", salt);
  secret.unpackedLow = 10;
  secret.dataCrc = testarc::Crc32Of("the secret");
  std::string bytes = Archive({secret, File("plain.txt", "plain")});

  ExtractOptions options;
  options.password = "pw";
  // The real cipher: data encrypted by the stand-in does not decrypt, and
  // the CRC check says so.
  EXPECT_EQ(Extract(bytes, options), 2u);
  EXPECT_FALSE(Exists("secret.txt"));
  EXPECT_EQ(Errors(), Lines({"CRC failed in the encrypted file secret.txt (wrong password ?)"}));
  EXPECT_EQ(g_errors.exitCode, 3);

  // Through the cipher seam, with the password asked for once.
  g_errors.exitCode = 0;
  ui.lines.clear();
  FakeFileCipher fake;
  cipher = &fake;
  ui.passwordAnswers = {"pw"};
  g_run.overwriteAll = 1;
  EXPECT_EQ(Extract(bytes), 2u);
  EXPECT_EQ(Contents("secret.txt"), "the secret");
  EXPECT_EQ(ui.passwordQuestions, std::vector<std::string>({"secret.txt"}));
  EXPECT_TRUE(fake.saltGiven);
  EXPECT_EQ(g_errors.exitCode, 0);
}

// Two encrypted entries in one run: the password is asked for once, with the
// first entry's name, and decrypts both.
TEST_F(ExtractorTest, OnePasswordQuestionPerRun) {
  const uint8_t salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  auto secret = [&](const std::string& name, const std::string& text) {
    Entry e = File(name, "");
    e.flags = 0x0404;
    e.salt = std::string(reinterpret_cast<const char*>(salt), 8);
    e.payload = FakeCipher::Encrypt(text, "pw", salt);
    e.unpackedLow = static_cast<uint32_t>(text.size());
    e.dataCrc = testarc::Crc32Of(text);
    return e;
  };
  FakeFileCipher fake;
  cipher = &fake;
  ui.passwordAnswers = {"pw", "unused"};
  EXPECT_EQ(Extract(Archive({secret("one.txt", "first secret"), secret("two.txt", "second")})), 2u);
  EXPECT_EQ(Contents("one.txt"), "first secret");
  EXPECT_EQ(Contents("two.txt"), "second");
  EXPECT_EQ(ui.passwordQuestions, std::vector<std::string>({"one.txt"}));
  EXPECT_EQ(g_errors.exitCode, 0);
}

// An empty password answer ends the archive; what came before stays.
TEST_F(ExtractorTest, RefusedPassword) {
  Entry secret = File("secret.txt", std::string(16, 's'));
  secret.flags = 0x0004;
  ui.passwordAnswers = {""};
  EXPECT_EQ(Extract(Archive({File("first.txt", "1"), secret, File("last.txt", "3")})), 1u);
  EXPECT_EQ(Contents("first.txt"), "1");
  EXPECT_FALSE(Exists("last.txt"));
  EXPECT_EQ(Log(), Lines({"Extracting first.txt", "Extracting secret.txt",
                          "!Wrong password for secret.txt"}));
  EXPECT_EQ(g_errors.exitCode, 0);
  // With nothing extracted before it, the run extracted nothing at all.
  ui.passwordAnswers = {""};
  WipeCachedPassword();
  EXPECT_EQ(Extract(Archive({secret})), 0u);
  EXPECT_EQ(g_errors.exitCode, 1);
}

// The test command decodes and checks everything and creates nothing.
TEST_F(ExtractorTest, TestCommandCreatesNothing) {
  Entry bad = File("dir\\bad.txt", "bad");
  bad.dataCrc = 1;
  ExtractOptions options;
  options.command = 'T';
  EXPECT_EQ(Extract(Archive({Folder("dir"), File("dir\\good.txt", "good"), bad}), options), 3u);
  EXPECT_TRUE(std::filesystem::is_empty(dest));
  EXPECT_EQ(Log(), Lines({"Extracting dir", "Extracting dir\\good.txt", "Extracting dir\\bad.txt",
                          "!CRC failed in dir\\bad.txt"}));
  EXPECT_EQ(g_errors.exitCode, 3);
}

TEST_F(ExtractorTest, NothingToExtract) {
  EXPECT_EQ(Extract(Archive({File("__tav_only", "x")})), 0u);
  EXPECT_TRUE(ui.lines.empty());
  EXPECT_EQ(g_errors.exitCode, 1);
}

TEST_F(ExtractorTest, ArchivesThatCannotBeRead) {
  EXPECT_EQ(ExtractFile(dir.File("missing.tav"), ExtractOptions()), 0u);
  EXPECT_EQ(g_errors.exitCode, 6);
  EXPECT_EQ(Errors(), Lines({"Cannot open " + dir.File("missing.tav")}));
  for (const char* name : {"not.tav", "not.exe"}) {
    SCOPED_TRACE(name);
    g_errors.exitCode = 0;
    EXPECT_EQ(ExtractFile(WriteArchive("no archive here", name), ExtractOptions()), 0u);
    EXPECT_EQ(g_errors.exitCode, 1);  // "tav" says so itself; the other gives nothing at all
  }
}

// Authenticity blocks end the archive at the next file.
TEST_F(ExtractorTest, AuthenticityBlocksStopAtTheNextFile) {
  Entry av = testarc::Comment("signature");
  av.name = "AV";
  std::string blocks[] = {testarc::LongBlock(0x76, "sig"), testarc::LongBlock(0x79, "sig"),
                          Block(av)};
  g_run.overwriteAll = 1;  // the same names each time
  for (const std::string& block : blocks) {
    ui.lines.clear();
    std::string bytes = testarc::kMarker + testarc::MainBlock() + Block(File("before.txt", "b")) +
                        block + Block(File("after.txt", "a")) + testarc::EndBlock();
    EXPECT_EQ(Extract(bytes), 1u);
    EXPECT_EQ(Log(), Lines({"Extracting before.txt"}));
    EXPECT_FALSE(Exists("after.txt"));
  }
}

TEST_F(ExtractorTest, VolumeLabelsArePassedOver) {
  Entry label = File("LABEL", "");
  label.host = 0;
  label.attributes = 0x08;
  EXPECT_EQ(Extract(Archive({label, File("f.txt", "f")})), 1u);
  EXPECT_FALSE(Exists("LABEL"));
  EXPECT_EQ(Log(), Lines({"Extracting f.txt"}));
}

// Volumes cannot be had yet: every switch fails as for a missing volume.
TEST_F(ExtractorTest, MissingNextVolume) {
  std::string bytes = testarc::kMarker + testarc::MainBlock(0x0001) + Block(File("one.txt", "1")) +
                      testarc::EndBlock(0x0001);
  EXPECT_EQ(Extract(bytes), 1u);
  EXPECT_EQ(Contents("one.txt"), "1");
  EXPECT_EQ(Errors(), Lines({"The required volume is absent"}));
  EXPECT_EQ(g_errors.exitCode, 1);

  // A file that runs on into the missing volume is not left half made.
  ui.lines.clear();
  g_errors.exitCode = 0;
  Entry split = WithFlags(File("split.txt", "first half"), 0x0002);
  bytes =
      testarc::kMarker + testarc::MainBlock(0x0001) + Block(split) + Block(File("not.txt", "n"));
  EXPECT_EQ(Extract(bytes), 1u);
  EXPECT_FALSE(Exists("split.txt"));
  EXPECT_FALSE(Exists("not.txt"));
  EXPECT_EQ(Errors(), Lines({"The required volume is absent", "CRC failed in split.txt"}));
  EXPECT_EQ(g_errors.exitCode, 3);
}

// A data part that continues from a previous volume is not a file start.
TEST_F(ExtractorTest, ContinuationWithoutItsStart) {
  Entry tail = WithFlags(File("tail.txt", "second half"), 0x0001);
  EXPECT_EQ(Extract(Archive({tail, File("whole.txt", "w")})), 1u);
  EXPECT_FALSE(Exists("tail.txt"));
  EXPECT_EQ(Contents("whole.txt"), "w");
}

TEST_F(ExtractorTest, FolderWhereAFileIs) {
  struct Case {
    ReplaceAnswer answer;
    bool folder;
    Lines errors;
    int exitCode;
  };
  const Case cases[] = {
      {kReplaceYes, true, {}, 0},
      {kReplaceNo, false, {"Cannot create folder " + dest + "\\d"}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ui.lines.clear();
    g_errors.exitCode = 0;
    Put("d", "a file");
    ui.replaceAnswers = {c.answer};
    Extract(Archive({Folder("d")}));
    EXPECT_EQ(IsDirectoryAttributes(GetPathAttributes(Out("d").c_str(), nullptr)), c.folder);
    EXPECT_EQ(ui.replaceQuestions.size(), 1u);
    EXPECT_EQ(Errors(), c.errors);
    EXPECT_EQ(g_errors.exitCode, c.exitCode);
    ui.replaceQuestions.clear();
    std::filesystem::remove(Out("d"));
  }
}

// A folder that exists already gets the entry's attributes and time.
TEST_F(ExtractorTest, ExistingFolder) {
  ASSERT_TRUE(plat::MakeDirectoryA(Out("have").c_str()));
  EXPECT_EQ(Extract(Archive({Folder("have")})), 1u);
  FoundEntry found;
  ASSERT_TRUE(FindOne(Out("have").c_str(), nullptr, &found));
  // Folder times are set on NT-class systems only.
  if (NtMajorVersion() != 0) {
    EXPECT_EQ(RecordToDosTime(found.modified), 0x204618E5u);
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ExtractorTest, FileThatCannotBeCreated) {
  Put("blocker", "a file where a folder is needed");
  EXPECT_EQ(Extract(Archive({File("blocker\\x.txt", "x"), File("fine.txt", "f")})), 1u);
  EXPECT_EQ(Errors(), Lines({"Cannot create " + dest + "\\blocker\\x.txt"}));
  EXPECT_EQ(Contents("fine.txt"), "f");
  EXPECT_EQ(g_errors.exitCode, 9);
}

TEST_F(ExtractorTest, InvalidCharactersAreReplacedOnRetry) {
  EXPECT_EQ(Extract(Archive({File("a<b>.txt", "odd")})), 1u);
#ifdef _WIN32
  // The system refuses the name: one message, then the cleaned name.
  EXPECT_EQ(Errors(), Lines({"Cannot create " + dest + "\\a<b>.txt"}));
  EXPECT_EQ(Contents("a_b_.txt"), "odd");
  EXPECT_EQ(g_errors.exitCode, 9);
#else
  // Here the name is valid as it stands.
  EXPECT_EQ(Contents("a<b>.txt"), "odd");
  EXPECT_EQ(g_errors.exitCode, 0);
#endif
}

#ifdef _WIN32
TEST_F(ExtractorTest, DeviceOutputIsAFatalWriteError) {
  g_run.overwriteAll = 1;
  EXPECT_EXIT(Extract(Archive({File("NUL", "to a device")})), ::testing::ExitedWithCode(5), "");
}
#endif

}  // namespace
