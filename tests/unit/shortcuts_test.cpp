/*
 * Tests MakeShortcut, which takes six text fields (kind, source, sub-folder, description, name and
 * icon) and writes a link into the special folder the kind selects. The fixture makes a temporary
 * folder current, so that relative sources resolve there. On POSIX, TAV_SPECIAL_FOLDERS points the
 * special folders at a second temporary folder. Afterwards the test's own sub-folder is removed
 * from each special folder the tests use. On POSIX a link is a text file of key=value lines, which
 * ReadLink parses so that target, arguments, description, icon and working folder can be compared.
 */
#include "shell/shortcuts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/platform.h"
#include "temp_folder.h"

namespace {

// Shortcuts land in the special folders: here a folder of the test's own
// (the POSIX side takes them from TAV_SPECIAL_FOLDERS), on Windows the
// user's real ones, in a sub-folder of the test's own that is removed again.
class ShortcutTest : public ::testing::Test {
 protected:
  // Order matters. The variable is set before any link is made, and the current folder is saved
  // before switching, so TearDown can restore it.
  void SetUp() override {
    ASSERT_TRUE(work_.ok());
    ASSERT_TRUE(special_.ok());
#ifndef _WIN32
    ASSERT_TRUE(plat::SetEnvVar("TAV_SPECIAL_FOLDERS", special_.path().c_str()));
#endif
    ASSERT_TRUE(plat::CurrentFolderA(previous_, sizeof(previous_)));
    ASSERT_TRUE(plat::SetCurrentFolderA(work_.path().c_str()));
    // Unique per test, so that tests running at once never meet.
    sub_ = "Kestro test " + std::string(FileNamePartOf(work_.path()));
  }
  void TearDown() override {
    // These are the four folder ids the kind letters reach in these tests. An id the platform
    // cannot resolve yields an empty string and is skipped.
    for (int id : {2, 7, 11, 16}) {
      std::string folder = Special(id);
      if (!folder.empty()) plat::DeleteTree((folder + "\\" + sub_).c_str());
    }
    // Restores the saved folder and removes the variable, so that later tests do not inherit
    // either.
    plat::SetCurrentFolderA(previous_);
#ifndef _WIN32
    plat::SetEnvVar("TAV_SPECIAL_FOLDERS", nullptr);
#endif
  }
  // Returns a pointer into path's own buffer, so the result is valid only while path lives. With
  // no separator the whole path comes back; "/tmp/abc" gives "abc".
  static const char* FileNamePartOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
  }
  static std::string Special(int id) {
    char folder[kMaxPath];
    // An empty string stands for a folder the platform could not give.
    return plat::SpecialFolder(id, folder, sizeof(folder)) ? folder : "";
  }
  static bool Exists(const std::string& name) {
    return plat::GetAttributesA(name.c_str()) != plat::kInvalidAttributes;
  }
  void Make(const char* kind, const char* source, const std::string& sub, const char* description,
            const char* name, const char* icon) {
    // The fields go to MakeShortcut in this order. sub arrives as a string so callers can build
    // nested paths with +.
    const char* fields[6] = {kind, source, sub.c_str(), description, name, icon};
    MakeShortcut(fields);
  }
  std::string Full(const char* name) const {
    char full[kMaxPath];
    // Resolved against the current folder, which SetUp made work_, so it matches the path
    // MakeShortcut stores for a relative source.
    EXPECT_TRUE(plat::FullPathA(name, full, sizeof(full)));
    return full;
  }

  TempFolder work_;     // the destination, made the current folder
  TempFolder special_;  // the special folders on the POSIX side
  std::string sub_;
  // Holds the folder that was current before the test, filled in SetUp.
  char previous_[kMaxPath];
};

#ifndef _WIN32
// The POSIX link file: key=value lines.
std::map<std::string, std::string> ReadLink(const std::string& link) {
  std::map<std::string, std::string> values;
  std::string text = TempFolder::ReadFile(link);
  size_t start = 0;
  // Lines without '=' are skipped, and a repeated key keeps its last value.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    // When no newline remains, end is npos: substr takes the rest of the text and start jumps to
    // the end, which stops the loop.
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return values;
}
#endif

// P, T and S in either case give ids 2, 7 and 11, and the word "startmenu" gives 11 like S. D, an
// unknown letter and an empty kind all fall back to 16.
TEST_F(ShortcutTest, KindLettersChooseTheFolder) {
  ASSERT_TRUE(work_.WriteFile(work_.Path("app.exe"), "x"));
  const struct {
    const char* kind;
    int folder;
  } cases[] = {{"P", 2}, {"p", 2}, {"S", 11}, {"startmenu", 11}, {"T", 7}, {"t", 7},
               {"D", 16}, {"x", 16}, {"", 16}};
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "link" + std::to_string(n++);
    Make(c.kind, "app.exe", sub_, "", name.c_str(), "");
    const std::string folder = Special(c.folder);
    ASSERT_FALSE(folder.empty()) << c.folder;
    EXPECT_TRUE(Exists(folder + "\\" + sub_ + "\\" + name + ".lnk")) << c.kind;
  }
}

// An empty name gives the target's file name plus ".lnk". A name already ending in .lnk, in any
// case, is kept as written, and only the part after the last backslash is used. Each case gets its
// own sub-folder so equal link names cannot collide.
TEST_F(ShortcutTest, LinkNames) {
  ASSERT_TRUE(work_.WriteFile(work_.Path("app.exe"), "x"));
  const struct {
    const char* source;
    const char* name;
    const char* link;
  } cases[] = {
      {"app.exe", "", "app.exe.lnk"},
      {"app.exe", "My Tool", "My Tool.lnk"},
      {"app.exe", "My Tool.lnk", "My Tool.lnk"},
      {"app.exe", "Other.LNK", "Other.LNK"},
      {"app.exe", "ignored\\Inner", "Inner.lnk"},
      // Named after the target, not after the whole source.
      {"app.exe -x", "", "app.exe.lnk"},
  };
  for (const auto& c : cases) {
    const std::string sub = sub_ + "\\" + c.link;  // one folder per case
    Make("D", c.source, sub, "", c.name, "");
    EXPECT_TRUE(Exists(Special(16) + "\\" + sub + "\\" + c.link)) << c.source << " / " << c.name;
  }
}

TEST_F(ShortcutTest, MissingSubFoldersAreCreated) {
  ASSERT_TRUE(work_.WriteFile(work_.Path("app.exe"), "x"));
  // Neither level below sub_ exists beforehand; both are created on the way.
  Make("P", "app.exe", sub_ + "\\Group\\Inner", "", "", "");
  EXPECT_TRUE(Exists(Special(2) + "\\" + sub_ + "\\Group\\Inner\\app.exe.lnk"));
}

#ifndef _WIN32
TEST_F(ShortcutTest, PropertiesOfTheLink) {
  ASSERT_TRUE(work_.WriteFile(work_.Path("app.exe"), "x"));
  // Without arguments in the source, the arguments key is absent rather than empty. The working
  // folder is the current folder.
  Make("D", "app.exe", sub_, "The tool", "", "app.ico");
  auto link = ReadLink(Special(16) + "\\" + sub_ + "\\app.exe.lnk");
  EXPECT_EQ(link["target"], Full("app.exe"));
  EXPECT_EQ(link["description"], "The tool");
  EXPECT_EQ(link["icon"], "app.ico");
  EXPECT_EQ(link["workingFolder"], Full("."));
  EXPECT_EQ(link.count("arguments"), 0u);
}

// The longest prefix of the source that names an existing file becomes the target, and blanks
// after the cut are dropped. The file "my" exists, so the longer "my app.exe" must win over it. A
// quoted target leaves the rest exactly as written, including its leading blank. If no prefix
// exists, the whole source is the target.
TEST_F(ShortcutTest, SourceSplitIntoTargetAndArguments) {
  ASSERT_TRUE(work_.WriteFile(work_.Path("my app.exe"), "x"));
  ASSERT_TRUE(work_.WriteFile(work_.Path("my"), "x"));
  ASSERT_TRUE(work_.WriteFile(work_.Path("tool.exe"), "x"));
  const struct {
    const char* source;
    const char* target;
    const char* arguments;  // null: none set
  } cases[] = {
      {"my app.exe", "my app.exe", nullptr},                 // the whole text exists
      {"my app.exe -x --y", "my app.exe", "-x --y"},         // the longest existing prefix
      {"tool.exe   spaced", "tool.exe", "spaced"},           // blanks after the cut skipped
      {"tool.exe/opt /b", "tool.exe", "/opt /b"},            // a slash stays with the options
      {"tool.exe  /opt", "tool.exe", "/opt"},
      {"\"my app.exe\" -q", "my app.exe", " -q"},            // quoted: the rest unchanged
      {"\"my app.exe", "my app.exe", nullptr},               // quote never closed
      {"missing.exe -x", "missing.exe -x", nullptr},         // nothing exists: no split
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "case" + std::to_string(n++);
    Make("D", c.source, sub_, "", name.c_str(), "");
    auto link = ReadLink(Special(16) + "\\" + sub_ + "\\" + name + ".lnk");
    EXPECT_EQ(link["target"], Full(c.target)) << c.source;
    if (c.arguments == nullptr) {
      EXPECT_EQ(link.count("arguments"), 0u) << c.source;
    } else {
      EXPECT_EQ(link["arguments"], c.arguments) << c.source;
    }
  }
}

TEST_F(ShortcutTest, WithoutTheSpecialFolderTheLinkLandsInTheCurrentFolder) {
  // With the variable removed no special folder resolves, and the link is written to the current
  // folder, work_. The empty sub-folder adds no level.
  ASSERT_TRUE(plat::SetEnvVar("TAV_SPECIAL_FOLDERS", nullptr));
  ASSERT_TRUE(work_.WriteFile(work_.Path("app.exe"), "x"));
  Make("D", "app.exe", "", "", "Here", "");
  EXPECT_TRUE(Exists(work_.Path("Here.lnk")));
}
#endif

}  // namespace
