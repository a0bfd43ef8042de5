// The platform layer through its interface, on real files: the same table of
// expectations holds for the POSIX implementation and for Windows.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "unit/temp_folder.h"

namespace {

// kCreateAlways creates the file or empties an existing one; reads are shared and no extra flags
// are set.
plat::FileHandle Create(const std::string& name) {
  return plat::OpenFileA(name.c_str(), plat::kGenericRead | plat::kGenericWrite, plat::kShareRead,
                         plat::kCreateAlways, 0);
}

// Opens an existing file for reading only, with the sequential-scan hint.
plat::FileHandle OpenForRead(const std::string& name) {
  return plat::OpenFileA(name.c_str(), plat::kGenericRead, plat::kShareRead, plat::kOpenExisting,
                         plat::kFlagSequentialScan);
}

// The SeekHandle origins 0, 1 and 2 are start, current position and end, as the positions below
// show.
TEST(PlatformFiles, WriteSeekReadTruncate) {
  TempFolder temp;
  ASSERT_TRUE(temp.ok());
  std::string name = temp.Path("data.bin");
  plat::FileHandle h = Create(name);
  ASSERT_NE(plat::kInvalidHandle, h);
  EXPECT_EQ(plat::kFileTypeDisk, plat::HandleType(h));
  uint32_t done = 0;
  ASSERT_TRUE(plat::WriteHandle(h, "0123456789", 10, &done));
  EXPECT_EQ(10u, done);

  int64_t position = -1;
  // On the 10-byte file, -4 from the end gives position 6.
  ASSERT_TRUE(plat::SeekHandle(h, -4, 2, &position));
  EXPECT_EQ(6, position);
  char buffer[16] = {};
  // The buffer was zeroed, so the 4 bytes read are followed by zeroes and EXPECT_STREQ sees just
  // "6789".
  ASSERT_TRUE(plat::ReadHandle(h, buffer, sizeof(buffer), &done));
  EXPECT_EQ(4u, done);
  EXPECT_STREQ("6789", buffer);
  // A read at the end of the file succeeds with 0 bytes instead of failing.
  ASSERT_TRUE(plat::ReadHandle(h, buffer, sizeof(buffer), &done));
  EXPECT_EQ(0u, done);  // end of file

  // An absolute 3 followed by a relative +2 gives 5. TruncateHandle then cuts the file at the
  // current position, which the end seek confirms.
  ASSERT_TRUE(plat::SeekHandle(h, 3, 0, &position));
  ASSERT_TRUE(plat::SeekHandle(h, 2, 1, &position));
  EXPECT_EQ(5, position);
  ASSERT_TRUE(plat::TruncateHandle(h));
  ASSERT_TRUE(plat::SeekHandle(h, 0, 2, &position));
  EXPECT_EQ(5, position);

  // Positions beyond 4 GB travel with their high half.
  const int64_t kFar = (int64_t{5} << 32) + 17;
  // kFar is 5 * 2^32 + 17 = 21474836497. Seeking past the end is allowed, and the reopened file
  // still reads only 5 bytes, so the seek alone does not grow the file.
  ASSERT_TRUE(plat::SeekHandle(h, kFar, 0, &position));
  EXPECT_EQ(kFar, position);
  ASSERT_TRUE(plat::SeekHandle(h, 0, 1, &position));
  EXPECT_EQ(kFar, position);
  // A negative absolute position fails.
  EXPECT_FALSE(plat::SeekHandle(h, -1, 0, &position));  // before the start
  EXPECT_TRUE(plat::CloseFileHandle(h));

  h = OpenForRead(name);
  ASSERT_NE(plat::kInvalidHandle, h);
  ASSERT_TRUE(plat::ReadHandle(h, buffer, sizeof(buffer), &done));
  EXPECT_EQ(5u, done);
  EXPECT_EQ(0, std::memcmp(buffer, "01234", 5));
  EXPECT_FALSE(plat::WriteHandle(h, "x", 1, &done));  // opened for reading only
  EXPECT_TRUE(plat::CloseFileHandle(h));
}

// Like the Windows call, replacing an existing file succeeds but leaves kErrorAlreadyExists as the
// last error, and the old contents are gone (the end lies at 0).
TEST(PlatformFiles, CreateAlwaysReplacesAndReportsAnExistingFile) {
  TempFolder temp;
  ASSERT_TRUE(temp.ok());
  std::string name = temp.Path("f");
  ASSERT_TRUE(temp.WriteFile(name, "long contents"));
  plat::FileHandle h = Create(name);
  ASSERT_NE(plat::kInvalidHandle, h);
  EXPECT_EQ(plat::kErrorAlreadyExists, plat::LastError());
  int64_t size = -1;
  ASSERT_TRUE(plat::SeekHandle(h, 0, 2, &size));
  EXPECT_EQ(0, size);
  plat::CloseFileHandle(h);
}

// The error tells a missing file (FileNotFound) from a missing folder on the way (PathNotFound),
// both for opening and for creating. The backslash in these paths is accepted as a separator on
// every platform.
TEST(PlatformFiles, OpenErrors) {
  TempFolder temp;
  ASSERT_TRUE(temp.ok());
  EXPECT_EQ(plat::kInvalidHandle, OpenForRead(temp.Path("missing")));
  EXPECT_EQ(plat::kErrorFileNotFound, plat::LastError());
  EXPECT_EQ(plat::kInvalidHandle, OpenForRead(temp.Path("nofolder\\missing")));
  EXPECT_EQ(plat::kErrorPathNotFound, plat::LastError());
  EXPECT_EQ(plat::kInvalidHandle, Create(temp.Path("nofolder\\new")));
  EXPECT_EQ(plat::kErrorPathNotFound, plat::LastError());

  // A folder opens only with backup semantics.
  EXPECT_EQ(plat::kInvalidHandle, OpenForRead(temp.path()));
  EXPECT_EQ(plat::kErrorAccessDenied, plat::LastError());
  // With kFlagBackupSemantics the same folder opens, even for writing.
  plat::FileHandle h = plat::OpenFileA(temp.path().c_str(), plat::kGenericWrite,
                                       plat::kShareRead | plat::kShareWrite, plat::kOpenExisting,
                                       plat::kFlagBackupSemantics);
  ASSERT_NE(plat::kInvalidHandle, h);
  EXPECT_TRUE(plat::CloseFileHandle(h));
}

// The read-only bit, once set, refuses deletion with AccessDenied but still allows reading.
// Clearing the attributes with 0 lets the file be removed, after which its attributes are
// kInvalidAttributes with FileNotFound.
TEST(PlatformFiles, ReadOnlyFilesRefuseWritingAndDeletion) {
  TempFolder temp;
  ASSERT_TRUE(temp.ok());
  std::string name = temp.Path("ro");
  ASSERT_TRUE(temp.WriteFile(name, "keep"));
  ASSERT_TRUE(plat::SetAttributesA(name.c_str(), plat::kAttrReadOnly));
  EXPECT_EQ(plat::kAttrReadOnly, plat::GetAttributesA(name.c_str()) & plat::kAttrReadOnly);

#ifndef _WIN32
  // Windows enforces this itself (Wine run as root cannot, as it keeps the
  // bit in the permissions); the POSIX side has to, root or not.
  EXPECT_EQ(plat::kInvalidHandle, Create(name));
  EXPECT_EQ(plat::kErrorAccessDenied, plat::LastError());
  EXPECT_EQ(plat::kInvalidHandle,
            plat::OpenFileA(name.c_str(), plat::kGenericWrite, 0, plat::kOpenExisting, 0));
  EXPECT_EQ(plat::kErrorAccessDenied, plat::LastError());
#endif
  EXPECT_FALSE(plat::RemoveFileA(name.c_str()));
  EXPECT_EQ(plat::kErrorAccessDenied, plat::LastError());
  plat::FileHandle h = OpenForRead(name);  // reading is fine
  ASSERT_NE(plat::kInvalidHandle, h);
  plat::CloseFileHandle(h);

  ASSERT_TRUE(plat::SetAttributesA(name.c_str(), 0));
  EXPECT_EQ(0u, plat::GetAttributesA(name.c_str()) & plat::kAttrReadOnly);
  EXPECT_TRUE(plat::RemoveFileA(name.c_str()));
  EXPECT_EQ(plat::kInvalidAttributes, plat::GetAttributesA(name.c_str()));
  EXPECT_EQ(plat::kErrorFileNotFound, plat::LastError());
}

TEST(PlatformFiles, HandleTimesKeepTheSubSecondPart) {
  TempFolder temp;
  ASSERT_TRUE(temp.ok());
  std::string name = temp.Path("t");
  plat::FileHandle h = Create(name);
  ASSERT_NE(plat::kInvalidHandle, h);
  // Times are counted in 100 ns ticks, so the last seven digits, 1234567, are the sub-second part
  // that must survive the round trip.
  const uint64_t kModified = 130000000001234567ull;  // 2012, with 123.4567 ms
  const uint64_t kAccessed = 131000000007654321ull;
  // Only the access and modification times are passed, in that order after the null first time;
  // the values are then read back through a search.
  ASSERT_TRUE(plat::SetHandleTimes(h, nullptr, &kAccessed, &kModified));
  ASSERT_TRUE(plat::CloseFileHandle(h));

  plat::FindData data;
  plat::SearchHandle s = plat::FindFirstA(name.c_str(), &data);
  ASSERT_NE(plat::kInvalidSearch, s);
  // The search is ended before data is checked; data was filled in by FindFirstA and stays
  // readable afterwards. The name comes back without its folder, and the size is 0 because the
  // file was created empty.
  plat::FindEnd(s);
  EXPECT_EQ(kModified, data.modification);
  EXPECT_EQ(kAccessed, data.access);
  EXPECT_STREQ("t", data.name);
  EXPECT_EQ(0u, data.size);
}

// Making an existing folder fails with AlreadyExists, and making one under a missing parent fails
// with PathNotFound.
TEST(PlatformFolders, CreateRemoveMove) {
  TempFolder temp;
  ASSERT_TRUE(temp.ok());
  std::string folder = temp.Path("d");
  ASSERT_TRUE(plat::MakeDirectoryA(folder.c_str()));
  EXPECT_EQ(plat::kAttrDirectory, plat::GetAttributesA(folder.c_str()) & plat::kAttrDirectory);
  EXPECT_FALSE(plat::MakeDirectoryA(folder.c_str()));
  EXPECT_EQ(plat::kErrorAlreadyExists, plat::LastError());
  EXPECT_FALSE(plat::MakeDirectoryA(temp.Path("x\\y").c_str()));
  EXPECT_EQ(plat::kErrorPathNotFound, plat::LastError());

  ASSERT_TRUE(temp.WriteFile(temp.Path("d\\f"), "1"));
  // A folder that still holds a file is not removed (DirNotEmpty), and RemoveFileA refuses a
  // folder.
  EXPECT_FALSE(plat::RemoveDirectoryPathA(folder.c_str()));
  EXPECT_EQ(plat::kErrorDirNotEmpty, plat::LastError());
  EXPECT_FALSE(plat::RemoveFileA(folder.c_str()));  // a folder is no file

  ASSERT_TRUE(temp.WriteFile(temp.Path("g"), "2"));
  // MovePathA does not replace an existing target. Moved to a free name inside the folder, the
  // file leaves its old name behind.
  EXPECT_FALSE(plat::MovePathA(temp.Path("g").c_str(), temp.Path("d\\f").c_str()));
  EXPECT_EQ(plat::kErrorAlreadyExists, plat::LastError());
  EXPECT_TRUE(plat::MovePathA(temp.Path("g").c_str(), temp.Path("d\\h").c_str()));
  EXPECT_EQ(plat::kInvalidAttributes, plat::GetAttributesA(temp.Path("g").c_str()));
  EXPECT_NE(plat::kInvalidAttributes, plat::GetAttributesA(temp.Path("d\\h").c_str()));

  EXPECT_TRUE(plat::RemoveFileA(temp.Path("d\\f").c_str()));
  EXPECT_TRUE(plat::RemoveFileA(temp.Path("d\\h").c_str()));
  EXPECT_TRUE(plat::RemoveDirectoryPathA(folder.c_str()));
}

// TempFolderA gives an existing folder whose path ends in either separator, and fails when the
// buffer is too small to hold it.
TEST(PlatformFolders, FullTempAndCurrentFolders) {
  char temp[kMaxPath];
  ASSERT_TRUE(plat::TempFolderA(temp, sizeof(temp)));
  size_t length = std::strlen(temp);
  ASSERT_GT(length, 0u);
  EXPECT_TRUE(temp[length - 1] == '\\' || temp[length - 1] == '/');
  EXPECT_NE(0u, plat::GetAttributesA(temp) & plat::kAttrDirectory);
  char tiny[2];
  EXPECT_FALSE(plat::TempFolderA(tiny, sizeof(tiny)));

  TempFolder folder;
  ASSERT_TRUE(folder.ok());
  char saved[kMaxPath];
  ASSERT_TRUE(plat::CurrentFolderA(saved, sizeof(saved)));
  ASSERT_TRUE(plat::SetCurrentFolderA(folder.path().c_str()));
  char full[kMaxPath];
  ASSERT_TRUE(plat::FullPathA("a\\.\\b\\..\\c", full, sizeof(full)));
  char current[kMaxPath];
  ASSERT_TRUE(plat::CurrentFolderA(current, sizeof(current)));
  // ".\" and "b\..\" drop out, leaving current + separator + "a" + separator + "c". The separator
  // is read from full itself, at the index just after the current folder, so the expectation holds
  // whichever separator the platform writes.
  std::string expected = std::string(current) + full[std::strlen(current)] + "a" +
                         full[std::strlen(current)] + "c";
  EXPECT_EQ(expected, full);
  EXPECT_FALSE(plat::FullPathA("a", tiny, sizeof(tiny)));
  ASSERT_TRUE(plat::SetCurrentFolderA(saved));
  // Changing to a missing folder fails; this runs after the restore, so the current folder stays
  // as saved.
  EXPECT_FALSE(plat::SetCurrentFolderA(folder.Path("missing").c_str()));
}

// SetUp writes five files, each holding its own name (so "xyz.dat" is 7 bytes), and one folder.
// Find gathers the names of a search into a set.
class PlatformSearch : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.ok());
    for (const char* name : {"abc.txt", "ABD.TXT", "abc", "abc.txt.bak", "xyz.dat"}) {
      ASSERT_TRUE(temp_.WriteFile(temp_.Path(name), name));
    }
    ASSERT_TRUE(plat::MakeDirectoryA(temp_.Path("folder").c_str()));
  }

  std::set<std::string> Find(const char* pattern) {
    std::set<std::string> names;
    plat::FindData data;
    plat::SearchHandle h = plat::FindFirstA(temp_.Path(pattern).c_str(), &data);
    // A search that finds nothing must fail with FileNotFound and yield an empty set.
    if (h == plat::kInvalidSearch) {
      EXPECT_EQ(plat::kErrorFileNotFound, plat::LastError()) << pattern;
      return names;
    }
    do {
      // EXPECT_TRUE on insert checks that no name is reported twice.
      EXPECT_TRUE(names.insert(data.name).second);
    } while (plat::FindNextA(h, &data));
    // The search must end with kErrorNoMoreFiles, not some other failure.
    EXPECT_EQ(plat::kErrorNoMoreFiles, plat::LastError());
    plat::FindEnd(h);
    return names;
  }

  TempFolder temp_;
};

// Matching ignores case ("ABC.TXT" finds "abc.txt"), and "*.*" also takes names without a dot.
TEST_F(PlatformSearch, PatternsMatchAsWindowsDoes) {
  using Names = std::set<std::string>;
  const Names kAll = {".", "..", "abc.txt", "ABD.TXT", "abc", "abc.txt.bak", "xyz.dat", "folder"};
  EXPECT_EQ(kAll, Find("*"));  // the system reports the dot entries
  EXPECT_EQ(kAll, Find("*.*"));  // names without a dot too
  EXPECT_EQ((Names{"abc.txt", "ABD.TXT"}), Find("*.txt"));
  EXPECT_EQ((Names{"abc.txt", "ABD.TXT"}), Find("ab?.TXT"));
  EXPECT_EQ((Names{"abc.txt"}), Find("ABC.TXT"));
  EXPECT_EQ((Names{"abc.txt.bak"}), Find("*.bak"));
  EXPECT_EQ((Names{"abc", "abc.txt", "abc.txt.bak"}), Find("abc*"));
  EXPECT_EQ((Names{"folder"}), Find("fold*"));
  EXPECT_EQ(Names{}, Find("nothing*"));
  EXPECT_EQ((Names{"abc", "abc.txt", "abc.txt.bak"}), Find("abc.*"));  // the bare name too
#ifndef _WIN32
  // More of the DOS rules Windows applies and Wine does not: "*." takes only
  // names without an extension, and a "?" before a dot or at the end may
  // take nothing.
  EXPECT_EQ((Names{".", "..", "abc", "folder"}), Find("*."));
  EXPECT_EQ((Names{"abc.txt", "ABD.TXT"}), Find("ab???.txt"));
  EXPECT_EQ((Names{"abc"}), Find("abc??"));
  EXPECT_EQ((Names{"abc.txt.bak"}), Find("*.txt.*k"));
#endif
}

// A missing folder inside the pattern gives PathNotFound, while a missing final name gives
// FileNotFound.
TEST_F(PlatformSearch, Errors) {
  plat::FindData data;
  EXPECT_EQ(plat::kInvalidSearch, plat::FindFirstA(temp_.Path("missing\\*").c_str(), &data));
  EXPECT_EQ(plat::kErrorPathNotFound, plat::LastError());
  EXPECT_EQ(plat::kInvalidSearch, plat::FindFirstA(temp_.Path("missing").c_str(), &data));
  EXPECT_EQ(plat::kErrorFileNotFound, plat::LastError());
}

// Searching by an exact name reports that entry itself, even for a folder, which then carries the
// directory attribute instead of listing its contents.
TEST_F(PlatformSearch, FoundEntriesDescribeThemselves) {
  plat::FindData data;
  plat::SearchHandle h = plat::FindFirstA(temp_.Path("xyz.dat").c_str(), &data);
  ASSERT_NE(plat::kInvalidSearch, h);
  plat::FindEnd(h);
  EXPECT_STREQ("xyz.dat", data.name);
  EXPECT_EQ(7u, data.size);
  EXPECT_EQ(0u, data.attributes & plat::kAttrDirectory);
  EXPECT_NE(0u, data.modification);

  h = plat::FindFirstA(temp_.Path("folder").c_str(), &data);
  ASSERT_NE(plat::kInvalidSearch, h);
  plat::FindEnd(h);
  EXPECT_NE(0u, data.attributes & plat::kAttrDirectory);
}

TEST(PlatformTimes, LocalConversionsAreInverse) {
  // Noon on days far from any change of the clocks.
  const uint64_t kNoons[] = {13333896000ull, 12596299200ull, 13380120000ull, 11960049600ull};
  for (uint64_t seconds : kNoons) {
    uint64_t utc = seconds * 10000000 + 1234567;
    uint64_t local = 0, back = 0;
    ASSERT_TRUE(plat::FileTimeToLocal(utc, &local));
    // The remainder is unchanged, so the local offset is a whole number of seconds; the conversion
    // back must then give the exact input.
    EXPECT_EQ(1234567u, local % 10000000);  // whole seconds of offset
    ASSERT_TRUE(plat::LocalToFileTime(local, &back));
    EXPECT_EQ(utc, back);
  }
  // The clock reads some time after 2020.
  EXPECT_GT(plat::CurrentFileTime(), 132223104000000000ull);
}

// GetEnvVar returns the length without the terminator when the value fits (5), and the size needed
// including the terminator when it does not (6 against a buffer of 3). An unset name gives 0.
TEST(PlatformEnvironment, VariablesAndExpansion) {
  ASSERT_TRUE(plat::SetEnvVar("TAV_TEST_VAR", "value"));
  char out[64];
  EXPECT_EQ(5u, plat::GetEnvVar("TAV_TEST_VAR", out, sizeof(out)));
  EXPECT_STREQ("value", out);
  EXPECT_EQ(6u, plat::GetEnvVar("TAV_TEST_VAR", out, 3));  // the size needed
  EXPECT_EQ(0u, plat::GetEnvVar("TAV_TEST_UNSET_VAR", out, sizeof(out)));

  struct Case {
    const char* source;
    const char* expected;
  };
  const Case kCases[] = {
      {"a%TAV_TEST_VAR%b", "avalueb"},
      {"%TAV_TEST_VAR%%TAV_TEST_VAR%", "valuevalue"},
      {"%TAV_TEST_UNSET_VAR%x", "%TAV_TEST_UNSET_VAR%x"},
      {"100%", "100%"},
      {"%%", "%%"},
      {"", ""},
  };
  // A reference to an unset variable stays as written, as do a lone '%' and "%%". The count
  // returned may be larger than needed but never smaller than the expanded length plus its
  // terminator.
  for (const Case& c : kCases) {
    char expanded[128];
    uint32_t needed = plat::ExpandEnvVars(c.source, expanded, sizeof(expanded));
    EXPECT_STREQ(c.expected, expanded) << c.source;
    EXPECT_LE(std::strlen(c.expected) + 1, needed) << c.source;
  }
  char small[4];
  // Four bytes cannot hold "value", so the count returned exceeds the buffer size.
  EXPECT_GT(plat::ExpandEnvVars("%TAV_TEST_VAR%", small, sizeof(small)), sizeof(small));

  // Names are found without regard to case, and keep their first spelling.
  ASSERT_TRUE(plat::SetEnvVar("tav_test_var", "other"));
  EXPECT_EQ(5u, plat::GetEnvVar("Tav_Test_Var", out, sizeof(out)));
  EXPECT_STREQ("other", out);

  // A null value removes the variable, which the final 0 confirms, so the test leaves none behind.
  ASSERT_TRUE(plat::SetEnvVar("TAV_TEST_VAR", nullptr));
  EXPECT_EQ(0u, plat::GetEnvVar("TAV_TEST_VAR", out, sizeof(out)));
}

#ifndef _WIN32
// The environment of the system holds UTF-8; the interface speaks ANSI.
TEST(PlatformEnvironment, ValuesAreKeptAsUtf8) {
  // The ANSI byte 0xE9 is stored in the process environment as two UTF-8 bytes and turned back
  // into one byte by both GetEnvVar and ExpandEnvVars, so the length reported is 4.
  ASSERT_TRUE(plat::SetEnvVar("TAV_TEST_TEXT", "caf\xE9"));
  EXPECT_STREQ("caf\xC3\xA9", getenv("TAV_TEST_TEXT"));
  char out[16];
  EXPECT_EQ(4u, plat::GetEnvVar("TAV_TEST_TEXT", out, sizeof(out)));
  EXPECT_STREQ("caf\xE9", out);
  char expanded[16];
  plat::ExpandEnvVars("<%TAV_TEST_TEXT%>", expanded, sizeof(expanded));
  EXPECT_STREQ("<caf\xE9>", expanded);
  unsetenv("TAV_TEST_TEXT");
}

// Local time takes the offset in force on the date converted.
TEST(PlatformTimes, SummerAndWinterKeepTheirOwnOffsets) {
  // The value is copied into a string before setenv runs, because setenv may invalidate the
  // pointer that getenv returned.
  const char* saved = getenv("TZ");
  std::string savedZone = saved != nullptr ? saved : "";
  // A POSIX zone rule: one hour east of UTC, with summer time from the last Sunday of March to the
  // last Sunday of October at 03:00 local.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  struct Case {
    uint64_t utcSeconds;  // since 1601
    int64_t offset;
  };
  const Case kCases[] = {
      {13333896000ull, 7200},   // 2023-07-15 12:00 UTC, summer
      {13318084800ull, 3600},   // 2023-01-13 12:00 UTC, winter
      {13324265999ull, 3600},   // 2023-03-26 00:59:59 UTC, the last winter second
      {13324266000ull, 7200},   // and the first summer one
  };
  for (const Case& c : kCases) {
    // The 42 extra ticks check that the sub-second part passes through. The last two cases are one
    // second apart and show the offset switching exactly at the change: 3600 s then 7200 s, or
    // 36000000000 and 72000000000 ticks.
    uint64_t utc = c.utcSeconds * 10000000 + 42;
    uint64_t local = 0, back = 0;
    ASSERT_TRUE(plat::FileTimeToLocal(utc, &local));
    EXPECT_EQ(c.offset * 10000000, static_cast<int64_t>(local - utc)) << c.utcSeconds;
    ASSERT_TRUE(plat::LocalToFileTime(local, &back));
    EXPECT_EQ(utc, back) << c.utcSeconds;
  }
  // TZ is put back as it was, or removed when it was unset.
  if (saved != nullptr) {
    setenv("TZ", savedZone.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
}
#endif

TEST(PlatformProcess, ModuleCommandLineAndHeap) {
  char module[kMaxPath];
  // ModuleFileName returns the length of the path it wrote, and the path names an existing file;
  // the command line contains the test binary's name.
  uint32_t length = plat::ModuleFileName(module, sizeof(module));
  ASSERT_GT(length, 0u);
  EXPECT_EQ(length, std::strlen(module));
  EXPECT_NE(plat::kInvalidAttributes, plat::GetAttributesA(module));
  EXPECT_NE(nullptr, std::strstr(plat::CommandLine(), "unit_tests"));

  // The heap calls are used here in turn: resizing null allocates, growing to 100000 bytes keeps
  // the first 16, a zero-byte allocation is still non-null, and releasing null is accepted.
  char* p = static_cast<char*>(plat::HeapResize(nullptr, 16));  // a resize of nothing allocates
  ASSERT_NE(nullptr, p);
  std::memcpy(p, "0123456789abcdef", 16);
  p = static_cast<char*>(plat::HeapResize(p, 100000));
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(0, std::memcmp(p, "0123456789abcdef", 16));
  plat::HeapRelease(p);
  void* q = plat::HeapAllocate(0);
  EXPECT_NE(nullptr, q);
  plat::HeapRelease(q);
  plat::HeapRelease(nullptr);
}

TEST(PlatformProcess, EndProcessGivesTheExitCode) {
  // EXPECT_EXIT runs the call in a child process, so ending the process does not end the test run;
  // the exit code 9 must come through, and "" accepts any output.
  EXPECT_EXIT(plat::EndProcess(9), testing::ExitedWithCode(9), "");
}

// The Windows programs carry the table as resources; the POSIX side builds it in.
TEST(PlatformResources, StringTable) {
  char out[64];
  // The return value counts the characters copied, without the terminator. An id without text
  // gives 0 and an empty string, and a 5-byte buffer takes 4 characters plus the terminator.
  EXPECT_EQ(13, plat::LoadStringResource(101, out, sizeof(out)));
  EXPECT_STREQ("Extracting %s", out);
  EXPECT_EQ(0, plat::LoadStringResource(122, out, sizeof(out)));  // an id without text
  EXPECT_STREQ("", out);
  EXPECT_EQ(4, plat::LoadStringResource(101, out, 5));
  EXPECT_STREQ("Extr", out);
}

#ifndef _WIN32
TEST(PlatformVersion, PosixStandsForAnNtClassSystem) {
  // On POSIX a non-zero NT major version is reported.
  EXPECT_NE(0u, plat::QueryNtMajorVersion());
}
#endif

}  // namespace
