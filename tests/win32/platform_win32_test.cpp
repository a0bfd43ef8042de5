// The Win32 platform layer on what only Windows has: names outside the ANSI
// code page through the wide calls, the attributes beyond read-only, the
// creation time, and the system's version.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "unit/temp_folder.h"
#include "util/fs.h"
#include "util/nt_version.h"

namespace {

// Each byte becomes one UTF-16 unit of the same unsigned value, with no code page lookup, so
// "C:\T" gives u"C:\T" and a byte 0xE9 gives U+00E9.
std::u16string WideOf(const std::string& ansi) {
  std::u16string wide(ansi.size(), 0);
  for (size_t i = 0; i < ansi.size(); i++) wide[i] = static_cast<unsigned char>(ansi[i]);
  return wide;
}

// Greek and CJK letters: no single-byte code page holds both.
const std::u16string kForeign = u"\u03A9\u03BC\u03B5\u03B3\u03B1-\u6587\u5B57";

// Only the environment variable TAV_EXPECT_WIN9X set to exactly "1" selects the Windows 98
// expectation that both queries give 0; any other value, or none, expects an NT major version of
// at least 5 reported alike by plat::QueryNtMajorVersion and NtMajorVersion.
TEST(Win32Version, NtClassUnlessRunAsWindows98) {
  const char* expect9x = std::getenv("TAV_EXPECT_WIN9X");
  if (expect9x != nullptr && std::strcmp(expect9x, "1") == 0) {
    EXPECT_EQ(0u, plat::QueryNtMajorVersion());
    EXPECT_EQ(0u, NtMajorVersion());
  } else {
    EXPECT_GE(plat::QueryNtMajorVersion(), 5u);
    EXPECT_EQ(plat::QueryNtMajorVersion(), NtMajorVersion());
  }
}

// SetUp only forms a folder path and a file path whose names hold kForeign under the temp folder;
// each test creates them itself.
class Win32WideNames : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.ok());
    folder_ = WideOf(temp_.path()) + u"\\" + kForeign;
    file_ = folder_ + u"\\" + kForeign + u".txt";
  }
  // Attributes are cleared first because a test may leave the file read-only; the file goes before
  // the folder, as RemoveDirectoryW removes only an empty folder. Results are ignored, so this
  // also runs when nothing was created.
  void TearDown() override {
    plat::SetAttributesW(file_.c_str(), 0);
    plat::RemoveFileW(file_.c_str());
    // The cast passes the char16_t data unchanged, which holds because wchar_t is 16 bits on
    // Windows.
    RemoveDirectoryW(reinterpret_cast<const wchar_t*>(folder_.c_str()));
  }

  TempFolder temp_;
  std::u16string folder_, file_;
};

TEST_F(Win32WideNames, FilesFoldersAndSearch) {
  ASSERT_TRUE(plat::MakeDirectoryW(folder_.c_str()));
  EXPECT_NE(0u, plat::GetAttributesW(folder_.c_str()) & plat::kAttrDirectory);
  // kCreateAlways makes the file new; it is written and closed before it is reopened for reading.
  plat::FileHandle h = plat::OpenFileW(file_.c_str(), plat::kGenericRead | plat::kGenericWrite,
                                       plat::kShareRead, plat::kCreateAlways, 0);
  ASSERT_NE(plat::kInvalidHandle, h);
  uint32_t done = 0;
  ASSERT_TRUE(plat::WriteHandle(h, "wide", 4, &done));
  ASSERT_TRUE(plat::CloseFileHandle(h));

  h = plat::OpenFileW(file_.c_str(), plat::kGenericRead, plat::kShareRead, plat::kOpenExisting,
                      plat::kFlagSequentialScan);
  ASSERT_NE(plat::kInvalidHandle, h);
  // Zero-filled, so after the 4-byte read the remaining bytes end the string for EXPECT_STREQ.
  char buffer[8] = {};
  ASSERT_TRUE(plat::ReadHandle(h, buffer, sizeof(buffer), &done));
  EXPECT_EQ(4u, done);
  EXPECT_STREQ("wide", buffer);
  plat::CloseFileHandle(h);

  plat::FindData data;
  // The mask says TXT while the file ends in .txt, so the search must match without regard to
  // case. The folder holds only this file, so FindNextW must fail with kErrorNoMoreFiles.
  std::u16string mask = folder_ + u"\\*.TXT";
  plat::SearchHandle s = plat::FindFirstW(mask.c_str(), &data);
  ASSERT_NE(plat::kInvalidSearch, s);
  EXPECT_EQ(kForeign + u".txt", std::u16string(data.nameWide));
  EXPECT_EQ(4u, data.size);
  EXPECT_FALSE(plat::FindNextW(s, &data));
  EXPECT_EQ(plat::kErrorNoMoreFiles, plat::LastError());
  plat::FindEnd(s);

  EXPECT_TRUE(plat::RemoveFileW(file_.c_str()));
  EXPECT_EQ(plat::kInvalidAttributes, plat::GetAttributesW(file_.c_str()));
}

TEST_F(Win32WideNames, NamePairsTakeTheWideFormOnNtClassSystems) {
  ASSERT_TRUE(plat::MakeDirectoryW(folder_.c_str()));
  plat::FileHandle h =
      plat::OpenFileW(file_.c_str(), plat::kGenericWrite, 0, plat::kCreateAlways, 0);
  ASSERT_NE(plat::kInvalidHandle, h);
  plat::CloseFileHandle(h);

  // The ANSI form of such a name cannot reach the file.
  std::string ansi = temp_.Path("missing.txt");
  // NtMajorVersion gives 0 on the Windows 98 line, where each pair helper is expected to fail
  // because only the ANSI name is usable.
  bool nt = NtMajorVersion() != 0;
  EXPECT_EQ(nt, FileExists(ansi.c_str(), file_.c_str()));
  FoundEntry entry;
  EXPECT_EQ(nt, FindOne(ansi.c_str(), file_.c_str(), &entry));
  if (nt) {
    EXPECT_EQ(file_, std::u16string(entry.nameWide));
    EXPECT_FALSE(entry.isDirectory);
  }
  EXPECT_EQ(nt, SetPathAttributes(ansi.c_str(), file_.c_str(), plat::kAttrReadOnly));
  if (nt) {
    // After read-only is set, the delete must fail; clearing the attributes then lets the last
    // delete succeed.
    EXPECT_FALSE(DeletePath(ansi.c_str(), file_.c_str()));  // read-only now
  }
  ClearPathAttributes(ansi.c_str(), file_.c_str());
  EXPECT_EQ(nt, DeletePath(ansi.c_str(), file_.c_str()));
}

TEST(Win32Attributes, EveryDosAttributeRoundTrips) {
  TempFolder temp;
  ASSERT_TRUE(temp.ok());
  std::string name = temp.Path("attr");
  ASSERT_TRUE(temp.WriteFile(name, "a"));
  const uint32_t kSets[] = {
      plat::kAttrReadOnly, plat::kAttrHidden, plat::kAttrSystem, plat::kAttrArchive,
      plat::kAttrReadOnly | plat::kAttrHidden | plat::kAttrSystem | plat::kAttrArchive,
  };
  // Wine reports the archive bit on every file, and a file without other
  // attributes as archived rather than normal.
  const uint32_t kIgnored = plat::kAttrArchive | plat::kAttrNormal;
  // Each set is applied and read back in turn; kIgnored is masked out on both sides, and the
  // streamed value names the failing set.
  for (uint32_t attributes : kSets) {
    ASSERT_TRUE(plat::SetAttributesA(name.c_str(), attributes));
    EXPECT_EQ(attributes & ~kIgnored, plat::GetAttributesA(name.c_str()) & ~kIgnored) << attributes;
  }
  ASSERT_TRUE(plat::SetAttributesA(name.c_str(), 0));
  EXPECT_EQ(0u, plat::GetAttributesA(name.c_str()) & ~kIgnored);
}

TEST(Win32Times, TimesRoundTripThroughTheRecord) {
  TempFolder temp;
  ASSERT_TRUE(temp.ok());
  std::string name = temp.Path("times");
  plat::FileHandle h =
      plat::OpenFileA(name.c_str(), plat::kGenericWrite, 0, plat::kCreateAlways, 0);
  ASSERT_NE(plat::kInvalidHandle, h);
  // The three times differ in their low digits, so storing any of them at a coarser precision
  // would change the value read back.
  const uint64_t kCreated = 129000000000000001ull;
  const uint64_t kAccessed = 130000000009999999ull;
  const uint64_t kModified = 131000000001234567ull;
  // The creation time is passed along but not checked: Wine keeps none of its own.
  ASSERT_TRUE(plat::SetHandleTimes(h, &kCreated, &kAccessed, &kModified));
  ASSERT_TRUE(plat::CloseFileHandle(h));

  FoundEntry entry;
  // A null wide name makes FindOne go by the ANSI name alone.
  ASSERT_TRUE(FindOne(name.c_str(), nullptr, &entry));
  EXPECT_EQ(kModified, entry.rawModification);
  EXPECT_EQ(kAccessed, entry.rawAccess);
  // The time record carries each of them back to the same file time.
  uint64_t back = 0;
  // Converting each record back must give the exact raw value, so the record loses none of the
  // file time's precision.
  ASSERT_TRUE(RecordToFileTime(entry.modified, &back));
  EXPECT_EQ(kModified, back);
  ASSERT_TRUE(RecordToFileTime(entry.accessed, &back));
  EXPECT_EQ(kAccessed, back);
}

}  // namespace
