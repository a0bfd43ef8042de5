// The NTFS data of extracted files: stream names and descriptors checked
// before anything is touched, and the sub-blocks applied, or passed over
// where the platform's files cannot hold them (POSIX), through the
// extraction driver.
#include "extract/ntfs_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "extract/security_descriptor.h"
#include "extract_fixture.h"
#include "util/charset.h"

namespace {

// Lays the text out as two bytes per UTF-16 unit through testarc::Put2, the form stream names take
// in a sub-block.
std::string Utf16(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) testarc::Put2(out, c);
  return out;
}

std::u16string Taken(const std::string& data) {
  wchar16 out[kMaxPath];
  // Runs TakeStreamName on the raw bytes and answers the name, or the marker text <refused> when
  // the call returns false.
  if (!TakeStreamName(reinterpret_cast<const uint8_t*>(data.data()), data.size(), out)) return u"<refused>";
  return std::u16string(reinterpret_cast<const char16_t*>(out));
}

// A name is taken only when it is a colon followed by 1 to kMaxStreamName units. It may hold no
// backslash, slash, control character or second colon, except a final :$DATA in either case.
// Reading stops at a zero unit or a trailing odd byte.
TEST(StreamName, OnlyPlainNamesAreTaken) {
  struct Case {
    std::string data;
    std::u16string taken;
  };
  const std::u16string refused = u"<refused>";
  const Case cases[] = {
      {Utf16(u":stm"), u":stm"},
      {Utf16(u":stm:$DATA"), u":stm:$DATA"},
      {Utf16(u":stm:$data"), u":stm:$data"},
      {Utf16(u":\u00E9t\u00E9 \u20AC"), u":\u00E9t\u00E9 \u20AC"},
      {Utf16(u":stm") + std::string(2, '\0') + Utf16(u"\\x"), u":stm"},  // ends at a zero unit
      {Utf16(u":stm") + "x", u":stm"},                                 // an odd byte is no unit
      {Utf16(u":" + std::u16string(kMaxStreamName, u'n')), u":" + std::u16string(kMaxStreamName, u'n')},
      {Utf16(u":" + std::u16string(kMaxStreamName + 1, u'n')), refused},
      {"", refused},
      {Utf16(u":"), refused},
      {Utf16(u"::$DATA"), refused},
      {Utf16(u"stm"), refused},
      {Utf16(u"\\..\\..\\x"), refused},
      {Utf16(u"/x"), refused},
      {Utf16(u":..\\..\\x"), refused},
      {Utf16(u":a/b"), refused},
      {Utf16(u":a:b"), refused},
      {Utf16(u":a:b:$DATA"), refused},
      {Utf16(u":a\u0001"), refused},
      {Utf16(u":a\u001F"), refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.size());
    EXPECT_TRUE(Taken(c.data) == c.taken);
  }
}

TEST(StreamName, PathsAreMadeWholeOrNotAtAll) {
  const std::u16string stream = u":s";
  wchar16 out[kMaxPath];
  auto make = [&](const std::u16string& host) {
    if (!MakeStreamPath(reinterpret_cast<const wchar16*>(host.c_str()),
                        reinterpret_cast<const wchar16*>(stream.c_str()), out)) {
      return std::u16string(u"<refused>");
    }
    return std::u16string(reinterpret_cast<const char16_t*>(out));
  };
  EXPECT_TRUE(make(u"a") == u".\\a:s");  // not the stream of a drive
  EXPECT_TRUE(make(u"dir\\host.txt") == u"dir\\host.txt:s");
  // kMaxPath - 1 - 2 host units plus the two units of :s fill kMaxPath - 1 units, which leaves
  // room for the terminator; one more host unit is refused.
  std::u16string longest(kMaxPath - 1 - stream.size(), u'h');
  EXPECT_TRUE(make(longest) == longest + stream);
  EXPECT_TRUE(make(longest + u"h") == u"<refused>");  // never cut back to the host's name
  EXPECT_TRUE(make(u"") == u"<refused>");
}

// Owner and group S-1-5-32-544 and an access list that allows everyone
// everything.
std::string GoodDescriptor() {
  // Layout: a 20-byte header, then one 16-byte SID at offset 20 used as both owner and group, then
  // at offset 36 an access list made of an 8-byte header and one 20-byte entry, 64 bytes in all.
  std::string d;
  testarc::Put1(d, 1);
  testarc::Put1(d, 0);
  testarc::Put2(d, 0x8004);  // self-relative, access list present
  testarc::Put4(d, 20);      // owner
  testarc::Put4(d, 20);      // group: the same SID
  testarc::Put4(d, 0);       // audit list
  testarc::Put4(d, 36);      // access list
  d += std::string("\x01\x02\x00\x00\x00\x00\x00\x05", 8);
  testarc::Put4(d, 32);
  testarc::Put4(d, 544);
  std::string entry = std::string("\x00\x00", 2);
  testarc::Put2(entry, 20);
  testarc::Put4(entry, 0x1F01FF);
  entry += std::string("\x01\x01\x00\x00\x00\x00\x00\x01", 8);
  testarc::Put4(entry, 0);
  testarc::Put1(d, 2);
  testarc::Put1(d, 0);
  // The list size covers its 8-byte header and the entry, 28 bytes.
  testarc::Put2(d, static_cast<uint32_t>(8 + entry.size()));
  testarc::Put2(d, 1);
  testarc::Put2(d, 0);
  return d + entry;
}

TEST(SecurityDescriptor, PartsMustLieInside) {
  const std::string good = GoodDescriptor();
  // Overwrites bytes of the good descriptor at a fixed offset: 4 is the owner offset, 21 the
  // second byte of the SID, 38 the list size, 40 the entry count and 46 the entry's size field.
  auto with = [&](size_t at, const std::string& bytes) {
    std::string d = good;
    d.replace(at, bytes.size(), bytes);
    return d;
  };
  auto le32 = [](uint32_t v) {
    std::string s;
    testarc::Put4(s, v);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
    bool valid;
  };
  // "header only" is 19 bytes, one short of the header. "too large" appends kMaxSecurityDescriptor
  // zero bytes, so the size exceeds the limit whatever the content.
  const Case cases[] = {
      {"good", good, true},
      {"cut short", good.substr(0, good.size() - 1), false},
      {"header only", good.substr(0, 19), false},
      {"revision 2", with(0, "\x02"), false},
      {"not self-relative", with(2, std::string("\x04\x00", 2)), false},
      {"owner past the end", with(4, le32(1000)), false},
      {"owner inside the header", with(4, le32(4)), false},
      {"owner of 16 sub-authorities", with(21, "\x10"), false},
      {"list size past the end", with(38, std::string("\xFF\x00", 2)), false},
      {"entry of size 0", with(46, std::string("\x00\x00", 2)), false},
      {"entry size not a multiple of 4", with(46, std::string("\x06\x00", 2)), false},
      {"more entries than fit", with(40, std::string("\x02\x00", 2)), false},
      {"list absent despite its offset", with(2, std::string("\x00\x80", 2)) , true},
      {"too large", good + std::string(kMaxSecurityDescriptor, '\0'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsValidSecurityDescriptor(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                        c.bytes.size()),
              c.valid);
  }
}

// Collects each report of passed-over NTFS data in order; SetUp clears it for every test.
std::vector<std::string> g_skipped;

void RecordSkipped(const char* host, const char* stream) {
  // Records the host, then either the stream text after a blank or "(access list)" when no stream
  // is given.
  g_skipped.push_back(std::string(host) + (stream != nullptr ? std::string(" ") + stream : " (access list)"));
}

class NtfsExtractTest : public ExtractTest {
 protected:
  void SetUp() override {
    ExtractTest::SetUp();
    g_skipped.clear();
  }
  // A stream sub-block: the name goes in the sub-block data as UTF-16, and the stream's bytes go
  // in as payload.
  static testarc::Entry Stream(const std::u16string& name, const std::string& data) {
    testarc::Entry e;
    e.type = 0x7A;
    e.name = "STM";
    e.subData = Utf16(name);
    e.payload = data;
    return e;
  }
  // A security sub-block that carries a descriptor as its payload.
  static testarc::Entry Security(const std::string& descriptor) {
    testarc::Entry e;
    e.type = 0x7A;
    e.name = "ACL";
    e.payload = descriptor;
    return e;
  }
  // host.txt, then the sub-blocks.
  void Extract(std::initializer_list<testarc::Entry> subBlocks, bool restoreSecurity = true) {
    // No destination is set, so extraction writes to the current folder. The helper switches to
    // the destination around the run and restores the previous folder afterwards.
    std::string bytes = testarc::kMarker + testarc::MainBlock() +
                        testarc::Block(testarc::File("host.txt", "host data"));
    for (const testarc::Entry& e : subBlocks) bytes += testarc::Block(e);
    bytes += testarc::EndBlock();
    std::string archive = WriteArchive(bytes);
    ExtractionSettings settings;
    settings.fileMasks.Add("*");
    settings.archiveNames.Add(archive.c_str());
    settings.restoreSecurity = restoreSecurity;
    settings.reportSkippedNtfsData = &RecordSkipped;
    char previous[kMaxPath] = {};
    ASSERT_TRUE(plat::CurrentFolderA(previous, sizeof(previous)));
    ASSERT_TRUE(plat::SetCurrentFolderA(dest.c_str()));
    Extractor extractor;
    RunExtraction(extractor, settings);
    ASSERT_TRUE(plat::SetCurrentFolderA(previous));
  }
  // Lists the file names directly in the destination, sorted so comparisons do not depend on
  // listing order.
  std::vector<std::string> DestinationEntries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dest)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Host() { return ReadWholeFile(dest + "/host.txt"); }
};

// Where files hold no streams nothing but the host is written, whatever the
// names say, each passed-over sub-block is told, and the exit code stays.
TEST_F(NtfsExtractTest, PassedOverWhereFilesCannotHoldThem) {
  if (plat::SupportsNtfsData()) GTEST_SKIP() << "this system's files hold NTFS data";
  // The hostile name and the access list are reported too, even with security restoring off, and
  // in sub-block order.
  Extract({Stream(u":stm", "stream data"), Stream(u"\\..\\..\\x", "bad"), Security(GoodDescriptor())},
          false);
  EXPECT_EQ(DestinationEntries(), std::vector<std::string>({"host.txt"}));
  EXPECT_EQ(Host(), "host data");
  EXPECT_EQ(g_skipped, std::vector<std::string>({"host.txt :stm", "host.txt (a name refused)",
                                                 "host.txt (access list)"}));
  EXPECT_EQ(g_errors.exitCode, kExitSuccess);
}

TEST_F(NtfsExtractTest, StreamsAreWrittenBesideTheirHost) {
  if (!plat::SupportsNtfsData()) GTEST_SKIP() << "this system's files hold no NTFS data";
  Extract({Stream(u":stm", "stream data"), Stream(u":second:$DATA", "more")});
  EXPECT_EQ(g_errors.exitCode, kExitSuccess);
  EXPECT_EQ(Host(), "host data");
  EXPECT_EQ(ReadWholeFile(dest + "\\host.txt:stm"), "stream data");
  EXPECT_EQ(ReadWholeFile(dest + "\\host.txt:second:$DATA"), "more");
  EXPECT_TRUE(g_skipped.empty());
}

// A refused name touches nothing: no file anywhere, the host as it was.
TEST_F(NtfsExtractTest, HostileStreamNamesTouchNothing) {
  if (!plat::SupportsNtfsData()) GTEST_SKIP() << "this system's files hold no NTFS data";
  // Each name must be refused before anything is written: path escapes, a slash, an empty name, a
  // bare colon, a parent reference, a second colon, a name one unit too long, and one longer than
  // a whole path.
  const std::u16string names[] = {u"\\..\\..\\x", u"/x", u"", u":", u":..\\x", u":a:b",
                                  u":" + std::u16string(kMaxStreamName + 1, u'n'),
                                  u":" + std::u16string(kMaxPath, u'n')};
  for (const std::u16string& name : names) {
    SCOPED_TRACE(name.size());
    // Errors are reset and the host removed, so each name starts from a fresh run, and each run
    // must end with kExitCrc.
    ResetErrors();
    std::filesystem::remove(dest + "/host.txt");
    Extract({Stream(name, "hostile")});
    EXPECT_EQ(g_errors.exitCode, kExitCrc);
    EXPECT_EQ(DestinationEntries(), std::vector<std::string>({"host.txt"}));
    EXPECT_EQ(Host(), "host data");
    std::vector<std::string> around;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      around.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(around.size(), 2u);  // the destination and the archive
  }
}

// A read-only host gets its stream and keeps its attribute; a stream whose
// data fails its CRC leaves nothing behind.
TEST_F(NtfsExtractTest, ReadOnlyHostAndDamagedStream) {
  if (!plat::SupportsNtfsData()) GTEST_SKIP() << "this system's files hold no NTFS data";
  testarc::Entry damaged = Stream(u":bad", "damaged data");
  // The stored CRC is set to 1, so the damaged stream's data does not match it.
  damaged.dataCrc = 1;
  std::string bytes = testarc::kMarker + testarc::MainBlock();
  testarc::Entry host = testarc::File("host.txt", "host data");
  // The host carries attributes 0x21, and the end of the test expects the read-only bit still set
  // after its streams were added.
  host.attributes = 0x21;
  bytes += testarc::Block(host) + testarc::Block(Stream(u":good", "good")) + testarc::Block(damaged) +
           testarc::EndBlock();
  ExtractionSettings settings;
  std::string archive = WriteArchive(bytes);
  settings.fileMasks.Add("*");
  settings.archiveNames.Add(archive.c_str());
  // This test names the destination in the settings, with a trailing backslash, instead of
  // switching the current folder.
  std::strncpy(settings.destination, (dest + "\\").c_str(), kMaxPath - 1);
  Extractor extractor;
  RunExtraction(extractor, settings);
  EXPECT_EQ(g_errors.exitCode, kExitCrc);
  EXPECT_EQ(ReadWholeFile(dest + "\\host.txt:good"), "good");
  EXPECT_FALSE(std::filesystem::exists(dest + "\\host.txt:bad"));
  EXPECT_NE(plat::GetAttributesA((dest + "\\host.txt").c_str()) & plat::kAttrReadOnly, 0u);
  // Clears the attributes so the host is writable again after the test.
  plat::SetAttributesA((dest + "\\host.txt").c_str(), 0);
}

// A descriptor is applied only when asked; one that does not hold together
// never reaches the system and counts as a warning.
TEST_F(NtfsExtractTest, DescriptorsAreCheckedFirst) {
  if (!plat::SupportsNtfsData()) GTEST_SKIP() << "this system's files hold no NTFS data";
  // overwriteAll lets the three runs replace host.txt without a question.
  g_run.overwriteAll = 1;
  Extract({Security(GoodDescriptor())});
  EXPECT_EQ(g_errors.exitCode, kExitSuccess);
  ResetErrors();
  // Keeping 30 of the 64 bytes ends inside the owner SID, so the descriptor is refused and the run
  // ends with a warning.
  Extract({Security(GoodDescriptor().substr(0, 30))});
  EXPECT_EQ(g_errors.exitCode, kExitWarning);
  ResetErrors();
  Extract({Security(GoodDescriptor().substr(0, 30))}, false);  // not asked: not even read
  EXPECT_EQ(g_errors.exitCode, kExitSuccess);
}

}  // namespace
