// File system helpers on real folders: folder creation, times through a
// read-only attribute, attributes, searches and name pairs.
#include "util/fs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "unit/temp_folder.h"
#include "util/charset.h"
#include "util/nt_version.h"
#include "util/paths.h"

namespace {

// A path is a folder only when its attributes carry the directory bit, and a missing path gives
// kInvalidAttributes, which IsDirectoryAttributes rejects, so nonexistent names count as not
// folders.
bool IsFolder(const std::string& name) {
  return IsDirectoryAttributes(GetPathAttributes(name.c_str(), nullptr));
}

// Converts through a kMaxPath buffer; a failed conversion is recorded as a non-fatal failure of
// the running test.
std::u16string Wide(const std::string& ansi) {
  wchar16 wide[kMaxPath];
  EXPECT_TRUE(AnsiToWide(ansi.c_str(), wide, kMaxPath));
  return std::u16string(wide);
}


// Every field is compared, the sub-second remainder included, so a time that loses precision on
// its way to the disk and back does not count as the same.
bool SameTime(const TimeRecord& a, const TimeRecord& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second && a.remainder == b.remainder;
}

// MakeFolders creates one folder per backslash-ended component, from the outside in. With
// lastIsFile the final component is taken as a file name and left uncreated. A trailing backslash
// leaves an empty final component, so "g\\h" is the deepest folder made.
TEST(MakeFolders, WalksBackslashesAndHonoursTheFileFlag) {
  struct Case {
    const char* path;
    bool lastIsFile;
    std::vector<const char*> created;
    std::vector<const char*> absent;
  };
  // As an example, "a\\b\\c" with lastIsFile true makes a and a\\b, and c stays absent. "d\\e\\f"
  // with false makes all three.
  const Case kCases[] = {
      {"a\\b\\c", true, {"a", "a\\b"}, {"a\\b\\c"}},
      {"d\\e\\f", false, {"d", "d\\e", "d\\e\\f"}, {}},
      {"g\\h\\", false, {"g", "g\\h"}, {}},
      // Slashes do not count on the way: only the whole path is tried, and
      // its parent is missing.
      {"i/j/k", false, {}, {"i", "i/j"}},
      {"l/m/n", true, {}, {"l", "l/m"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    // Each case gets a fresh temporary folder, so folders made by one case cannot satisfy the
    // checks of the next.
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    MakeFolders(temp.Path(c.path).c_str(), nullptr, c.lastIsFile);
    for (const char* name : c.created) EXPECT_TRUE(IsFolder(temp.Path(name))) << name;
    for (const char* name : c.absent) {
      EXPECT_FALSE(FileExists(temp.Path(name).c_str(), nullptr)) << name;
    }
  }
}

// With the parent already there, the single attempt at the whole slashed path succeeds, and the
// folder is then found under its backslash spelling.
TEST(MakeFolders, WholePathWithSlashesIsOneFolder) {
  TempFolder temp;
  ASSERT_TRUE(temp.ok());
  ASSERT_EQ(0, CreateDir(temp.Path("p").c_str(), nullptr, 0));
  MakeFolders(temp.Path("p/q").c_str(), nullptr, false);
  EXPECT_TRUE(IsFolder(temp.Path("p\\q")));
}

TEST(MakeFolders, StepsOverTwoByteCharacters) {
  TempFolder temp;
  ASSERT_TRUE(temp.ok());
  // With 0x81 a lead byte, "\x81\\" is one character, not a folder end.
  bool isLead[256] = {};
  isLead[0x81] = true;
  // The second argument installs this table in place of the code page's, so the backslash after
  // 0x81 is taken as its trail byte and not as a separator; "x\x81" is therefore never tried as a
  // folder of its own.
  SetLeadByteTable(isLead, true);
  MakeFolders(temp.Path("x\x81\\y\\file").c_str(), nullptr, true);
  // Restores the table from the current code page before the second call, which expects 0x81 to be
  // an ordinary character again; without this, later tests would also run with the test table.
  InitLeadByteTable();
  EXPECT_FALSE(FileExists(temp.Path("x\x81").c_str(), nullptr));
  // On a single-byte code page the same byte is a character of its own.
  MakeFolders(temp.Path("x\x81\\y\\file").c_str(), nullptr, true);
  EXPECT_TRUE(IsFolder(temp.Path("x\x81\\y")));
}

TEST(MakeFolders, UsesTheWideNameOnNtClassSystems) {
  TempFolder temp;
  ASSERT_TRUE(temp.ok());
  // Different names for the two forms show which one was used.
  std::string ansi = temp.Path("ansi\\sub\\file");
  std::u16string wide = Wide(temp.Path("wide\xE4\\sub\\file"));
  MakeFolders(ansi.c_str(), wide.c_str(), true);
  // A major version of 0 means a non-NT system; exactly one of the two trees is expected to exist.
  bool nt = NtMajorVersion() != 0;
  EXPECT_EQ(nt, IsFolder(temp.Path("wide\xE4\\sub")));
  EXPECT_EQ(!nt, IsFolder(temp.Path("ansi\\sub")));
}

// CreateDir reports 0 when it made the folder, 1 when the folder was already there, and 2 when the
// parent is missing, since it makes a single level only.
TEST(CreateDir, ResultClasses) {
  TempFolder temp;
  ASSERT_TRUE(temp.ok());
  EXPECT_EQ(0, CreateDir(temp.Path("new").c_str(), nullptr, 0));
  EXPECT_EQ(1, CreateDir(temp.Path("new").c_str(), nullptr, 0));  // exists already
  EXPECT_EQ(2, CreateDir(temp.Path("missing\\new").c_str(), nullptr, 0));
  // An empty wide name means the ANSI name.
  const wchar16 empty[] = {0};
  EXPECT_EQ(0, CreateDir(temp.Path("ansi").c_str(), empty, 0));
  EXPECT_TRUE(IsFolder(temp.Path("ansi")));
}

// Walks one file through its life. A missing file has invalid attributes; the read-only bit stops
// DeletePath; clearing the bit lets the delete go through; deleting the now missing file reports
// failure.
TEST(Attributes, ReadOnlyBitExistenceAndDeletion) {
  TempFolder temp;
  ASSERT_TRUE(temp.ok());
  std::string file = temp.Path("f.txt");
  EXPECT_FALSE(FileExists(file.c_str(), nullptr));
  EXPECT_EQ(plat::kInvalidAttributes, GetPathAttributes(file.c_str(), nullptr));
  ASSERT_TRUE(temp.WriteFile(file, "data"));
  EXPECT_TRUE(FileExists(file.c_str(), nullptr));
  EXPECT_FALSE(IsDirectoryAttributes(GetPathAttributes(file.c_str(), nullptr)));

  ASSERT_TRUE(SetPathAttributes(file.c_str(), nullptr, plat::kAttrReadOnly));
  EXPECT_NE(0u, GetPathAttributes(file.c_str(), nullptr) & plat::kAttrReadOnly);
  EXPECT_FALSE(DeletePath(file.c_str(), nullptr));  // read-only files stay
  EXPECT_TRUE(FileExists(file.c_str(), nullptr));

  // Must come before the delete, or DeletePath fails as it did above.
  ClearPathAttributes(file.c_str(), nullptr);
  EXPECT_EQ(0u, GetPathAttributes(file.c_str(), nullptr) & plat::kAttrReadOnly);
  EXPECT_TRUE(DeletePath(file.c_str(), nullptr));
  EXPECT_FALSE(FileExists(file.c_str(), nullptr));
  EXPECT_FALSE(DeletePath(file.c_str(), nullptr));
}

// Only the directory bit decides the result: other bits beside it do not change it, and the
// invalid value and 0 both give false.
TEST(Attributes, DirectoryTest) {
  EXPECT_FALSE(IsDirectoryAttributes(plat::kInvalidAttributes));
  EXPECT_TRUE(IsDirectoryAttributes(plat::kAttrDirectory));
  EXPECT_TRUE(IsDirectoryAttributes(plat::kAttrDirectory | plat::kAttrReadOnly));
  EXPECT_FALSE(IsDirectoryAttributes(plat::kAttrArchive));
  EXPECT_FALSE(IsDirectoryAttributes(0));
}

// The file is read-only when its times are set, and it is expected to keep that bit afterwards.
TEST(SetPathTimes, ReadOnlyFileGetsItsTimesAndStaysReadOnly) {
  TempFolder temp;
  ASSERT_TRUE(temp.ok());
  std::string file = temp.Path("ro.txt");
  ASSERT_TRUE(temp.WriteFile(file, "x"));
  ASSERT_TRUE(SetPathAttributes(file.c_str(), nullptr, plat::kAttrReadOnly));
  FoundEntry before;
  ASSERT_TRUE(FindOne(file.c_str(), nullptr, &before));

  // The remainder 1234567 must come back exactly in the found entry, so the stored time keeps full
  // sub-second precision.
  TimeRecord modified = MakeTimeRecord(2011, 6, 15, 10, 20, 30, 1234567);
  TimeRecord accessed = MakeTimeRecord(2012, 1, 2, 3, 4, 5, 0);
  // The middle record is passed as null and is not checked.
  SetPathTimes(file.c_str(), &modified, nullptr, &accessed);

  FoundEntry after;
  ASSERT_TRUE(FindOne(file.c_str(), nullptr, &after));
  EXPECT_NE(0u, after.attributes & plat::kAttrReadOnly);
  // On non-NT systems the times are not set by name, so the raw modification time must not change.
  if (NtMajorVersion() != 0) {
    EXPECT_TRUE(SameTime(modified, after.modified));
    EXPECT_TRUE(SameTime(accessed, after.accessed));
  } else {  // only NT-class systems set times by name
    EXPECT_EQ(before.rawModification, after.rawModification);
  }
}

// A folder is the target here, and the zero records are expected to leave their times untouched.
// Only the modification time is compared, and it matches only on NT-class systems.
TEST(SetPathTimes, FolderAndRecordsWithoutTime) {
  TempFolder temp;
  ASSERT_TRUE(temp.ok());
  std::string folder = temp.Path("dir");
  ASSERT_EQ(0, CreateDir(folder.c_str(), nullptr, 0));
  TimeRecord modified = MakeTimeRecord(2015, 3, 4, 5, 6, 8, 0);
  TimeRecord none{};  // year 0: leaves the time alone
  SetPathTimes(folder.c_str(), &modified, &none, &none);
  FoundEntry found;
  ASSERT_TRUE(FindOne(folder.c_str(), nullptr, &found));
  EXPECT_TRUE(found.isDirectory);
  EXPECT_EQ(NtMajorVersion() != 0, SameTime(modified, found.modified));
}

class Search : public testing::Test {
 protected:
  // Four files with mixed-case names, with sizes 5, 0, 1 and 1, plus one folder: enough to check
  // case folding, extensionless names and the folder flag.
  void SetUp() override {
    ASSERT_TRUE(temp_.ok());
    ASSERT_TRUE(temp_.WriteFile(temp_.Path("a.txt"), "12345"));
    ASSERT_TRUE(temp_.WriteFile(temp_.Path("B.TXT"), ""));
    ASSERT_TRUE(temp_.WriteFile(temp_.Path("c.dat"), "1"));
    ASSERT_TRUE(temp_.WriteFile(temp_.Path("noext"), "1"));
    ASSERT_EQ(0, CreateDir(temp_.Path("sub").c_str(), nullptr, 0));
  }

  // The names found for a mask, without the folder part, and whether any
  // entry was reported twice.
  std::set<std::string> Names(FileSearch* search) {
    std::set<std::string> names;
    FoundEntry entry;
    // Found names are full paths, so this prefix is cut off before they are compared.
    std::string prefix = temp_.path() + "\\";
    while (NextEntry(search, &entry)) {
      std::string name = entry.name;
      EXPECT_EQ(0u, name.find(prefix)) << name;  // the mask's folder part comes first
      // insert's second member is false for a name already in the set, so a name reported twice
      // fails here.
      EXPECT_TRUE(names.insert(name.substr(prefix.size())).second) << name;
      EXPECT_EQ(entry.isDirectory, (entry.attributes & plat::kAttrDirectory) != 0);
    }
    // After the loop the last entry must not carry searchError, which tells the normal end of a
    // listing apart from a failure.
    EXPECT_FALSE(entry.searchError);
    return names;
  }

  std::set<std::string> Names(const char* pattern) {
    FileSearch search;
    SetMask(&search, temp_.Path(pattern).c_str());
    return Names(&search);
  }

  TempFolder temp_;
};

// Both masks also match "noext" and "sub", which have no dot, and neither ever yields "." or "..".
TEST_F(Search, NeverReturnsTheDotEntries) {
  std::set<std::string> expected = {"a.txt", "B.TXT", "c.dat", "noext", "sub"};
  EXPECT_EQ(expected, Names("*"));
  EXPECT_EQ(expected, Names("*.*"));
}

// Matching ignores case both ways, "?" stands for exactly one character, and a mask that matches
// nothing gives an empty set without an error.
TEST_F(Search, PatternsIgnoreCase) {
  EXPECT_EQ((std::set<std::string>{"a.txt", "B.TXT"}), Names("*.txt"));
  EXPECT_EQ((std::set<std::string>{"c.dat"}), Names("?.DAT"));
  EXPECT_EQ((std::set<std::string>{"a.txt"}), Names("A.tXt"));
  EXPECT_EQ(std::set<std::string>{}, Names("*.none"));
}

TEST_F(Search, EntriesCarrySizeTimesAndFolderFlag) {
  FileSearch search;
  SetMask(&search, temp_.Path("*").c_str());
  FoundEntry entry;
  // Counting the two names checked below makes sure both were actually visited, not just that no
  // check failed.
  int seen = 0;
  while (NextEntry(&search, &entry)) {
    std::string name = FileNamePart(entry.name);
    if (name == "a.txt") {
      EXPECT_EQ(5, entry.size);
      EXPECT_FALSE(entry.isDirectory);
      EXPECT_EQ(0, entry.nameWide[0]);  // plain ASCII names carry no wide form
      // The DOS time, the decoded record and the raw time must all describe the same moment.
      EXPECT_EQ(RecordToDosTime(entry.modified), entry.dosTime);
      TimeRecord record;
      FileTimeToRecord(&record, entry.rawModification);
      EXPECT_TRUE(SameTime(record, entry.modified));
      EXPECT_NE(0u, entry.modified.year);
      seen++;
    } else if (name == "sub") {
      EXPECT_TRUE(entry.isDirectory);
      seen++;
    }
  }
  EXPECT_EQ(2, seen);
}

TEST_F(Search, MaskCanBeChangedAndSearchClosed) {
  FileSearch search;
  SetMask(&search, temp_.Path("*.txt").c_str());
  FoundEntry entry;
  // One entry is consumed under the first mask. If SetMask did not restart the search, leftovers
  // from "*.txt" would show up in the next listing.
  ASSERT_TRUE(NextEntry(&search, &entry));
  // A new mask starts a new search, for the wide form as well.
  SetMask(&search, temp_.Path("*.dat").c_str());
  EXPECT_EQ(std::set<std::string>{"c.dat"}, Names(&search));
  // Closing leaves the handle invalid. InitSearch then clears the mask, after which NextEntry
  // returns false right away.
  CloseSearch(&search);
  EXPECT_EQ(plat::kInvalidSearch, search.handle);
  InitSearch(&search);
  EXPECT_FALSE(NextEntry(&search, &entry));  // an empty mask finds nothing
}

// A missing folder and a mask with no match both end the search quietly, with searchError left
// false.
TEST_F(Search, MissingFolderOrNoMatchIsNoError) {
  FileSearch search;
  SetMask(&search, temp_.Path("missing\\*").c_str());
  FoundEntry entry;
  EXPECT_FALSE(NextEntry(&search, &entry));
  EXPECT_FALSE(entry.searchError);
  SetMask(&search, temp_.Path("x*y").c_str());
  EXPECT_FALSE(NextEntry(&search, &entry));
  EXPECT_FALSE(entry.searchError);
}

// The name holds a non-ASCII byte, so the entry carries a wide form that must equal the conversion
// of the ANSI name, and its ANSI name is the full path as given.
TEST_F(Search, NonAsciiNamesCarryTheirWideForm) {
  std::string ansi = temp_.Path("caf\xE9.txt");
  ASSERT_TRUE(temp_.WriteFile(ansi, "x"));
  FoundEntry entry;
  ASSERT_TRUE(FindOne(ansi.c_str(), nullptr, &entry));
  EXPECT_EQ(ansi, entry.name);
  EXPECT_EQ(Wide(ansi), std::u16string(entry.nameWide));
}

TEST_F(Search, FindOne) {
  FoundEntry entry;
  // FindOne looks up one exact name: masks containing "*" or "?" and missing paths all give false.
  EXPECT_FALSE(FindOne(temp_.Path("*.txt").c_str(), nullptr, &entry));  // wildcards
  EXPECT_FALSE(FindOne(temp_.Path("a?txt").c_str(), nullptr, &entry));
  EXPECT_FALSE(FindOne(temp_.Path("missing").c_str(), nullptr, &entry));
  ASSERT_TRUE(FindOne(temp_.Path("c.dat").c_str(), nullptr, &entry));
  EXPECT_EQ(temp_.Path("c.dat"), entry.name);
  EXPECT_EQ(1, entry.size);
  EXPECT_FALSE(entry.isDirectory);
  ASSERT_TRUE(FindOne(temp_.Path("sub").c_str(), nullptr, &entry));
  EXPECT_TRUE(entry.isDirectory);
  // By the wide name on NT-class systems.
  std::u16string wide = Wide(temp_.Path("noext"));
  // The ANSI argument is empty, yet the entry still reports the ANSI spelling of the full path.
  ASSERT_TRUE(FindOne("", wide.c_str(), &entry));
  EXPECT_EQ(temp_.Path("noext"), entry.name);
}

TEST(GetFullPath, RelativeNamesBecomeAbsolute) {
  char current[kMaxPath];
  ASSERT_TRUE(plat::CurrentFolderA(current, sizeof(current)));
  char full[kMaxPath];
  GetFullPath("x\\..\\name.txt", full);
  std::string result = full;
  EXPECT_EQ(0u, result.find(current)) << result;
  // "name.txt" has 8 characters, so it must be the very end of the result, with the ".." step
  // removed and the current folder in front.
  EXPECT_EQ(result.size() - 8, result.rfind("name.txt"));
  EXPECT_EQ(std::string::npos, result.find(".."));
  // In place.
  char same[kMaxPath] = "name.txt";
  // The same buffer serves as both input and output, and the result must equal the one built from
  // a separate buffer.
  GetFullPath(same, same);
  EXPECT_EQ(result, same);
}

}  // namespace
