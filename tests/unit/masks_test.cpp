// Selection of archived names by mask, and the reserved name prefix.
#include <gtest/gtest.h>

#include "unit/dbcs_table.h"
#include "util/masks.h"

namespace {

TEST(ReservedPrefix, Cases) {
  EXPECT_TRUE(HasReservedPrefix("__tav_x"));
  EXPECT_TRUE(HasReservedPrefix("__TAV_setup.exe"));
  EXPECT_TRUE(HasReservedPrefix("__Tav_"));
  EXPECT_FALSE(HasReservedPrefix("__tav"));
  EXPECT_FALSE(HasReservedPrefix("x__tav_"));
  EXPECT_FALSE(HasReservedPrefix("__tab_"));
  EXPECT_FALSE(HasReservedPrefix(""));
}

TEST(MatchesName, StarSelectsEveryOrdinaryName) {
  const char* names[] = {"file.txt", "dir\\sub\\file.txt", "dir/sub/README", "noext",
                         "a__tav_b", "dir\\x__TAV_", "__tav", ".hidden", "dir\\"};
  for (const char* name : names) EXPECT_TRUE(MatchesName("*", name)) << name;
}

TEST(MatchesName, ReservedPrefixIsNeverSelected) {
  const char* names[] = {"__tav_x",           "__TAV_setup.exe",  "dir\\__Tav_x",
                         "a/b/__tav_",        "C:\\d\\__tAV_dir", "__tav_dir\\__tav_y"};
  for (const char* name : names) {
    EXPECT_FALSE(MatchesName("*", name)) << name;
    EXPECT_FALSE(MatchesName("__tav_*", name)) << name;
  }
  // Only the name component counts: a reserved folder name does not.
  EXPECT_TRUE(MatchesName("*", "__tav_dir\\file"));
}

TEST(MatchesName, Wildcards) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.txt", "dir\\a.TXT", true},
      {"*.txt", "a.txt.bak", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a*b*c", "aXXbYYbZc", true},
      {"a*b*c", "aXXbYY", false},
      {"*a", "banana", true},
      {"*", "", true},
      {"?", "", false},
      {"", "", true},
      {"", "a", false},
      {"abc", "ABC", true},
      {"\xE9t\xE9", "\xC9T\xC9", true},  // upper-cased in the ANSI code page
      {"**x", "abx", true},
      {"*.*", "noext", false},
      {"*.*", "a.b", true},
      {"name", "dir\\name", true},       // a mask without a folder part
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesName(c.mask, c.name), c.match) << c.mask << " / " << c.name;
  }
}

TEST(MatchesName, MaskWithAFolderPartMatchesTheWholeName) {
  EXPECT_TRUE(MatchesName("dir\\*.txt", "DIR/a.txt"));
  EXPECT_FALSE(MatchesName("dir\\*.txt", "other\\a.txt"));
  EXPECT_FALSE(MatchesName("dir\\*", "dir\\sub\\a.txt"));  // "*" stays in one folder
  EXPECT_FALSE(MatchesName("dir?a.txt", "dir\\a.txt"));
  EXPECT_TRUE(MatchesName("*\\*", "dir\\a"));
  EXPECT_FALSE(MatchesName("dir\\*", "dir\\__tav_x"));
}

TEST(MatchesName, LongNamesStayCheap) {
  // A pattern that makes naive backtracking explode.
  const std::string name(3000, 'a');
  const std::string mask = std::string(30, '*') + "a*a*a*a*a*b";
  EXPECT_FALSE(MatchesName(mask.c_str(), name.c_str()));
}

TEST(MatchesName, TwoByteCharactersOnATwoByteCodePage) {
  ScopedDbcsTable dbcs;
  // 0x82 0x61 is one character: its trail byte is not the letter "a".
  EXPECT_FALSE(MatchesName("*a", "\x82" "a"));
  EXPECT_TRUE(MatchesName("?", "\x82" "a"));
  EXPECT_TRUE(MatchesName("*", "dir\\" DBCS_TRAIL_BACKSLASH "x"));
  EXPECT_TRUE(MatchesName(DBCS_TRAIL_BACKSLASH "?", DBCS_TRAIL_BACKSLASH "x"));
  // The trail byte of a two-byte character is never upper-cased.
  EXPECT_FALSE(MatchesName("\x82" "A", "\x82" "a"));
  // A name component with the reserved prefix after a trail byte 0x5C.
  EXPECT_TRUE(MatchesName("*", DBCS_TRAIL_BACKSLASH "__tav_x"));
}

}  // namespace
