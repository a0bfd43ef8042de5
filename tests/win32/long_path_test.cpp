// Names far beyond MAX_PATH through the platform calls, ANSI and wide:
// absolute ones below nested folders of 200 characters, relative ones below
// the current folder, and full paths on both sides of the plain calls' limits.
// On the 95/98/ME family such names stay with the plain calls, which refuse them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "unit/temp_folder.h"

namespace {

// Only a nonzero NT major version counts as the NT family. Zero makes every test below skip, or
// take the plain-call branch of the limits test.
bool NtClass() { return plat::QueryNtMajorVersion() != 0; }

// A folder name of 200 characters, different at each level.
std::string LevelName(int level) {
  // "level" (5) + one digit (1) + "-" (1) + 193 filler letters = 200 characters for levels 0 to 9.
  // The filler is 'a' + level, so level 0 repeats 'a' and level 3 repeats 'd', and each level's
  // name differs.
  return "level" + std::to_string(level) + "-" + std::string(193, static_cast<char>('a' + level));
}

// Converts char by char, so only ASCII input keeps its letters in the wide form. The ANSI instance
// simply gets a copy.
template <typename Text>
Text Of(const std::string& ascii) {
  return Text(ascii.begin(), ascii.end());
}

// The calls for each kind of name. Folders are only removed by ANSI name.
bool MakeDirectory(const std::string& name) { return plat::MakeDirectoryA(name.c_str()); }
// The overloads are chosen by the name's type, so the typed test runs one body through either the
// A or the W calls.
bool MakeDirectory(const std::u16string& name) { return plat::MakeDirectoryW(name.c_str()); }
// Every open here shares reading and passes no flags; only access and disposition vary between
// calls.
plat::FileHandle OpenFile(const std::string& name, uint32_t access, uint32_t disposition) {
  return plat::OpenFileA(name.c_str(), access, plat::kShareRead, disposition, 0);
}
plat::FileHandle OpenFile(const std::u16string& name, uint32_t access, uint32_t disposition) {
  return plat::OpenFileW(name.c_str(), access, plat::kShareRead, disposition, 0);
}
uint32_t GetAttributes(const std::string& name) { return plat::GetAttributesA(name.c_str()); }
uint32_t GetAttributes(const std::u16string& name) { return plat::GetAttributesW(name.c_str()); }
bool SetAttributes(const std::string& name, uint32_t attributes) {
  return plat::SetAttributesA(name.c_str(), attributes);
}
bool SetAttributes(const std::u16string& name, uint32_t attributes) {
  return plat::SetAttributesW(name.c_str(), attributes);
}
bool RemoveFile(const std::string& name) { return plat::RemoveFileA(name.c_str()); }
bool RemoveFile(const std::u16string& name) { return plat::RemoveFileW(name.c_str()); }

// An ANSI search fills only name and a wide search only nameWide, leaving the other empty; NameOf
// picks the filled one.
struct Found {
  std::string name;
  std::u16string nameWide;
  plat::FindData data;
};

// Every entry but "." and "..".
std::vector<Found> Search(const std::string& mask) {
  std::vector<Found> entries;
  plat::FindData data;
  // A failed search gives an empty list, just as a search that matched nothing does; the emptiness
  // check after the file is removed relies on this.
  plat::SearchHandle h = plat::FindFirstA(mask.c_str(), &data);
  if (h == plat::kInvalidSearch) return entries;
  // do-while, because FindFirstA has already put the first entry in data before the loop starts.
  do {
    std::string name = data.name;
    if (name != "." && name != "..") entries.push_back({name, u"", data});
  } while (plat::FindNextA(h, &data));
  // FindEnd is reached only with a valid handle; the early return above skips it.
  plat::FindEnd(h);
  return entries;
}

std::vector<Found> Search(const std::u16string& mask) {
  std::vector<Found> entries;
  plat::FindData data;
  plat::SearchHandle h = plat::FindFirstW(mask.c_str(), &data);
  if (h == plat::kInvalidSearch) return entries;
  do {
    std::u16string name = data.nameWide;
    if (name != u"." && name != u"..") entries.push_back({"", name, data});
  } while (plat::FindNextW(h, &data));
  plat::FindEnd(h);
  return entries;
}

// The unused pointer argument exists only to select the overload; the typed test passes &file, so
// the field matching Text is returned.
const std::string& NameOf(const Found& found, const std::string*) { return found.name; }
const std::u16string& NameOf(const Found& found, const std::u16string*) { return found.nameWide; }

// A short write counts as failure, as does a failed call: all text.size() bytes must be reported
// written.
bool WriteText(plat::FileHandle h, const std::string& text) {
  uint32_t done = 0;
  return plat::WriteHandle(h, text.data(), static_cast<uint32_t>(text.size()), &done) &&
         done == text.size();
}

// Reads at most 64 bytes in one call. A failed read yields a marker that no expected text equals,
// so the comparison fails and shows it.
std::string ReadText(plat::FileHandle h) {
  char buffer[64] = {};
  uint32_t done = 0;
  if (!plat::ReadHandle(h, buffer, sizeof(buffer), &done)) return "(read failed)";
  return std::string(buffer, done);
}

// The current folder for one test, given back at its end.
class CurrentFolder {
 public:
  // ok_ remembers whether the save worked, and the destructor restores only then. A failed save
  // never sets the current folder from an unfilled buffer.
  CurrentFolder() { ok_ = plat::CurrentFolderA(saved_, sizeof(saved_)); }
  ~CurrentFolder() {
    if (ok_) plat::SetCurrentFolderA(saved_);
  }
  bool ok() const { return ok_; }

 private:
  char saved_[kMaxPath];
  bool ok_;
};

// Each typed instance owns a TempFolder of its own, so the ANSI and wide runs do not share files.
template <typename Text>
class LongPathLife : public testing::Test {
 protected:
  TempFolder temp_;
};

using NameKinds = testing::Types<std::string, std::u16string>;
// Every TYPED_TEST below runs twice: once with std::string names (A calls) and once with
// std::u16string names (W calls).
TYPED_TEST_SUITE(LongPathLife, NameKinds);

TYPED_TEST(LongPathLife, FileBelowNestedFoldersOfTwoHundredCharacters) {
  using Text = TypeParam;
  ASSERT_TRUE(this->temp_.ok());
  if (!NtClass()) GTEST_SKIP() << "the 95/98/ME family has no long names";

  // Removal goes through RemoveDirectoryPathA in both instances, so the ANSI form of every level
  // is kept.
  std::vector<std::string> folders;  // ANSI names, to remove them at the end
  std::string folder = this->temp_.path();
  // Four levels of 200 characters plus a separator each add 804 characters to the temp path.
  for (int level = 0; level < 4; level++) {
    folder += "\\" + LevelName(level);
    folders.push_back(folder);
    ASSERT_TRUE(MakeDirectory(Of<Text>(folder))) << folder.size() << " " << plat::LastError();
    EXPECT_NE(0u, GetAttributes(Of<Text>(folder)) & plat::kAttrDirectory);
  }
  // Wide names also leave the ANSI code page.
  Text leaf = Of<Text>("file-" + std::string(130, 'f'));
  // if constexpr keeps the u"" append out of the std::string instance, where it would not compile.
  // Only the wide run gains these three code units.
  if constexpr (sizeof(leaf[0]) == 2) leaf += u"-\u03A9\u6587";
  leaf += Of<Text>(".txt");
  Text file = Of<Text>(folder + "\\") + leaf;
  // The leaf is 5 + 130 + 4 = 139 characters (142 wide), so the file name is the temp path + 944
  // (or + 947). The check therefore needs a temp path of at least 6 characters (3 wide).
  ASSERT_GE(file.size(), 950u);
  ASSERT_LT(file.size(), static_cast<size_t>(kMaxPath));

  plat::FileHandle h = OpenFile(file, plat::kGenericWrite, plat::kCreateAlways);
  ASSERT_NE(plat::kInvalidHandle, h) << plat::LastError();
  EXPECT_TRUE(WriteText(h, "far away"));
  ASSERT_TRUE(plat::CloseFileHandle(h));

  // Reopening with kOpenExisting proves the long name resolves to the same file again.
  h = OpenFile(file, plat::kGenericRead, plat::kOpenExisting);
  ASSERT_NE(plat::kInvalidHandle, h) << plat::LastError();
  EXPECT_EQ("far away", ReadText(h));
  plat::CloseFileHandle(h);

  // Last, as reading may move the access time.
  h = OpenFile(file, plat::kGenericWrite, plat::kOpenExisting);
  ASSERT_NE(plat::kInvalidHandle, h) << plat::LastError();
  // The two values differ, so swapped access and modification times would fail the search checks
  // below.
  const uint64_t kAccessed = 130000000009999999ull;
  const uint64_t kModified = 131000000001234567ull;
  // The creation time is passed as null; only the other two are checked later.
  EXPECT_TRUE(plat::SetHandleTimes(h, nullptr, &kAccessed, &kModified));
  ASSERT_TRUE(plat::CloseFileHandle(h));

  ASSERT_TRUE(SetAttributes(file, plat::kAttrReadOnly | plat::kAttrHidden));
  // The directory bit is part of the mask, so a file reported as a folder would fail too.
  EXPECT_EQ(plat::kAttrReadOnly | plat::kAttrHidden,
            GetAttributes(file) & (plat::kAttrReadOnly | plat::kAttrHidden | plat::kAttrDirectory));
  EXPECT_FALSE(RemoveFile(file));  // read-only

  // The mask says ".TXT" while the leaf ends in ".txt"; the file system matches names without
  // regard to case, so exactly this one entry must come back.
  std::vector<Found> entries = Search(Of<Text>(folder + "\\*.TXT"));
  ASSERT_EQ(1u, entries.size());
  EXPECT_TRUE(leaf == NameOf(entries[0], &file));
  // 8 is the length of "far away", the only bytes written.
  EXPECT_EQ(8u, entries[0].data.size);
  EXPECT_EQ(kModified, entries[0].data.modification);
  EXPECT_EQ(kAccessed, entries[0].data.access);
  EXPECT_NE(0u, entries[0].data.attributes & plat::kAttrReadOnly);

  // Read-only must be cleared first; the removal just above failed because of it.
  ASSERT_TRUE(SetAttributes(file, 0));
  EXPECT_TRUE(RemoveFile(file)) << plat::LastError();
  EXPECT_EQ(plat::kInvalidAttributes, GetAttributes(file));
  // The last error is checked right after the failing call, before anything can overwrite it.
  EXPECT_EQ(plat::kErrorFileNotFound, plat::LastError());
  EXPECT_TRUE(Search(Of<Text>(folder + "\\*")).empty());

  // Deepest level first, as a folder is removed only once it is empty.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    EXPECT_TRUE(plat::RemoveDirectoryPathA(it->c_str())) << it->size() << " " << plat::LastError();
  }
  EXPECT_EQ(plat::kInvalidAttributes, plat::GetAttributesA(folders[0].c_str()));
}

TEST(LongPathLife, SearchByAnsiNameGivesAnsiNamesOfNonAnsiFiles) {
  TempFolder temp;
  ASSERT_TRUE(temp.ok());
  if (!NtClass()) GTEST_SKIP() << "the 95/98/ME family has no long names";
  // Two levels of 200 characters: the temp path + 402 characters.
  std::string folder = temp.path() + "\\" + LevelName(0) + "\\" + LevelName(1);
  ASSERT_TRUE(plat::MakeDirectoryA((temp.path() + "\\" + LevelName(0)).c_str()));
  ASSERT_TRUE(plat::MakeDirectoryA(folder.c_str()));
  // A name no ANSI code page holds whole: the ANSI search reports it as the
  // ANSI calls do, with the unconvertible letters replaced.
  std::u16string wide = Of<std::u16string>(folder + "\\") + u"\u03A9\u6587-x.txt";
  // Created by wide name only; the ANSI search afterwards must report it in its ANSI form.
  plat::FileHandle h = plat::OpenFileW(wide.c_str(), plat::kGenericWrite, 0, plat::kCreateAlways, 0);
  ASSERT_NE(plat::kInvalidHandle, h);
  plat::CloseFileHandle(h);
  ASSERT_TRUE(temp.WriteFile(folder + "\\plain.txt", "plain"));

  std::vector<Found> entries = Search(folder + "\\*");
  ASSERT_EQ(2u, entries.size());
  std::string names[2] = {entries[0].name, entries[1].name};
  // Search order is not fixed, so the plain file is moved into the first slot before comparing.
  if (names[0] != "plain.txt") std::swap(names[0], names[1]);
  EXPECT_EQ("plain.txt", names[0]);
  // Only the ASCII tail is compared; the replacement letters depend on the code page.
  EXPECT_EQ(std::string("-x.txt"), names[1].substr(names[1].size() - 6));
  // The replaced letters must not produce a path separator inside the name.
  EXPECT_EQ(names[1].find('\\'), std::string::npos);
  // An ANSI search leaves the wide name empty: its first code unit is 0.
  EXPECT_EQ(0, entries[0].data.nameWide[0]);
  EXPECT_EQ(0, entries[1].data.nameWide[0]);

  // Removed by wide name, as the ANSI name with replaced letters need not lead back to the file.
  EXPECT_TRUE(plat::RemoveFileW(wide.c_str()));
}

TEST(LongPathRelative, LongNameBelowTheCurrentFolderWithSlashesAndDots) {
  TempFolder temp;
  ASSERT_TRUE(temp.ok());
  if (!NtClass()) GTEST_SKIP() << "the 95/98/ME family has no long names";
  CurrentFolder current;
  ASSERT_TRUE(current.ok());
  ASSERT_TRUE(plat::SetCurrentFolderA(temp.path().c_str()));

  // "." and ".." and "/" mean in the long form what they mean to the plain
  // calls, although the system takes "\\?\" names literally.
  std::string first = LevelName(0), second = LevelName(1);
  // Resolves to first\second: "." stays in first, and "../" + second climbs out of second and into
  // it again.
  std::string relative = first + "/./" + second + "/../" + second;
  // 200 + 3 + 200 + 4 + 200 + 1 + 150 + 4 = 762 characters, relative to the current folder.
  std::string file = relative + "/" + std::string(150, 'r') + ".dat";
  std::string absolute = temp.path() + "\\" + first + "\\" + second + "\\" +
                         std::string(150, 'r') + ".dat";
  ASSERT_GT(file.size(), 700u);

  // The second folder is created with a forward slash, like the file name below.
  ASSERT_TRUE(plat::MakeDirectoryA(first.c_str()));
  ASSERT_TRUE(plat::MakeDirectoryA((first + "/" + second).c_str()));
  EXPECT_NE(0u, plat::GetAttributesA(relative.c_str()) & plat::kAttrDirectory);
  plat::FileHandle h =
      plat::OpenFileA(file.c_str(), plat::kGenericWrite, 0, plat::kCreateAlways, 0);
  ASSERT_NE(plat::kInvalidHandle, h) << plat::LastError();
  EXPECT_TRUE(WriteText(h, "relative"));
  plat::CloseFileHandle(h);

  char full[kMaxPath];
  // The full path must collapse "." and ".." and turn "/" into "\\", matching the plainly built
  // absolute name exactly.
  ASSERT_TRUE(plat::FullPathA(file.c_str(), full, sizeof(full)));
  EXPECT_EQ(absolute, full);
  // A mask with no wildcard matches just the named file.
  std::vector<Found> entries = Search(absolute);
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ(8u, entries[0].data.size);

  std::string moved = relative + "/moved.dat";
  // A move within the same folder, with both names relative and dotted; afterwards the old
  // absolute name must no longer exist.
  ASSERT_TRUE(plat::MovePathA(file.c_str(), moved.c_str())) << plat::LastError();
  EXPECT_EQ(plat::kInvalidAttributes, plat::GetAttributesA(absolute.c_str()));
  EXPECT_TRUE(plat::RemoveFileA(moved.c_str()));
  // The dotted relative name ends in second, so this removes the inner folder; first is removed
  // next.
  EXPECT_TRUE(plat::RemoveDirectoryPathA(relative.c_str()));
  EXPECT_TRUE(plat::RemoveDirectoryPathA(first.c_str()));
}

TEST(LongPathRelative, ShortNameWhoseFullPathIsLong) {
  TempFolder temp;
  ASSERT_TRUE(temp.ok());
  if (!NtClass()) GTEST_SKIP() << "the 95/98/ME family has no long names";
  // A current folder just short enough to be one, and a short name below it.
  std::string deep = temp.path() + "\\" + std::string(240 - temp.path().size(), 'd');
  ASSERT_TRUE(plat::MakeDirectoryA(deep.c_str()));
  CurrentFolder current;
  ASSERT_TRUE(current.ok());
  ASSERT_TRUE(plat::SetCurrentFolderA(deep.c_str()));

  // 40 + 1 + 40 + 4 = 85 characters; appended to the 241-character current folder, the full path
  // reaches 327.
  std::string name = std::string(40, 's') + "\\" + std::string(40, 't') + ".txt";
  ASSERT_TRUE(plat::MakeDirectoryA(std::string(40, 's').c_str()));
  plat::FileHandle h =
      plat::OpenFileA(name.c_str(), plat::kGenericWrite, 0, plat::kCreateAlways, 0);
  ASSERT_NE(plat::kInvalidHandle, h) << plat::LastError();
  plat::CloseFileHandle(h);
  // The absolute name of the short relative one must find the created file.
  EXPECT_EQ(1u, Search(deep + "\\" + name).size());
  EXPECT_TRUE(plat::RemoveFileA(name.c_str()));
  EXPECT_TRUE(plat::RemoveDirectoryPathA(std::string(40, 's').c_str()));
}

// Full paths of every length around the limits of the plain calls: 247 for a
// new folder, 259 for the rest.
TEST(LongPathLimits, FoldersAndFilesOnBothSidesOfTheLimits) {
  TempFolder temp;
  ASSERT_TRUE(temp.ok());
  // Each value sits beside 247 (the new-folder limit) or 259 (the limit for the rest), plus two
  // further away.
  const size_t kLengths[] = {240, 246, 247, 248, 249, 258, 259, 260, 261, 280};
  for (size_t length : kLengths) {
    // The temp path, one separator and the leaf add up to length; for example, a 40-character temp
    // path and length 259 give a leaf of 218.
    size_t leaf = length - temp.path().size() - 1;
    // A single name component holds at most 255 characters, so the temp path must leave room for
    // the longest length.
    ASSERT_LE(leaf, 255u) << "the temporary folder is too deep for this test";
    std::string name = temp.Path(std::string(leaf, 'n').c_str());
    ASSERT_EQ(length, name.size());
    // Lengths from 248 to 260 carry no expectation on that family; only names above 260 must be
    // refused.
    if (!NtClass() && length >= 248) {
      // The plain calls alone, as ever: beyond MAX_PATH they refuse the name.
      if (length > 260) {
        EXPECT_FALSE(plat::MakeDirectoryA(name.c_str())) << length;
      }
      continue;
    }
    // On NT every length must work, first as a folder and then, once that folder is removed, as a
    // file of the same name.
    EXPECT_TRUE(plat::MakeDirectoryA(name.c_str())) << length << " " << plat::LastError();
    EXPECT_NE(0u, plat::GetAttributesA(name.c_str()) & plat::kAttrDirectory) << length;
    EXPECT_TRUE(plat::RemoveDirectoryPathA(name.c_str())) << length;

    plat::FileHandle h =
        plat::OpenFileA(name.c_str(), plat::kGenericWrite, 0, plat::kCreateAlways, 0);
    EXPECT_NE(plat::kInvalidHandle, h) << length << " " << plat::LastError();
    plat::CloseFileHandle(h);
    EXPECT_TRUE(plat::RemoveFileA(name.c_str())) << length;
    EXPECT_EQ(plat::kInvalidAttributes, plat::GetAttributesA(name.c_str())) << length;
  }
}

}  // namespace
