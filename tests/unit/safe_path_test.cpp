// Archived names turned into paths that stay below the destination folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "unit/dbcs_table.h"
#include "util/paths.h"

namespace {

std::string Safe(const std::string& name) {
  return MakeSafePath(name.c_str(), nullptr);
}

std::u16string SafeW(const std::u16string& name) {
  return MakeSafePathW(name.c_str(), nullptr);
}

std::u16string Widen(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

struct Case {
  const char* name;
  const char* safe;
};

const Case kCases[] = {
    {"C:\\Windows\\x.dll", "Windows\\x.dll"},
    {"\\\\srv\\share\\a\\b", "a\\b"},
    {"a\\..\\..\\b", "b"},
    {"..\\..\\x", "x"},
    {"/abs/path", "abs/path"},
    {"...", "..."},
    {"..", ""},
    {"C:..\\x", "x"},
    {"C:\\..\\..\\x", "x"},
    {"C:", ""},
    {"C:\\", ""},
    {"C:C:\\x", "x"},
    {"a/../b", "b"},
    {"a\\../..\\b", "b"},
    {"..\\", ""},
    {"\\..", ""},
    {"a\\b\\..\\..\\..", ""},
    {"...\\x", "x"},
    {"a\\...\\b", "b"},       // "..." is two steps up on the 95/98 family
    {"a\\....\\b", "b"},
    {".\\x", "x"},
    {"./.././x", "x"},
    {"\\\\?\\C:\\x", "x"},
    {"\\\\.\\pipe\\x", "x"},
    {"\\\\?\\UNC\\srv\\share\\x", "srv\\share\\x"},
    {"//srv/share/x", "srv/share/x"},
    {"\\\\srv\\share", "srv\\share"},
    {"\\\\srv", "srv"},
    {"\\\\\\x", "x"},
    {"\\\\srv\\\\x", "x"},
    {"a\\..", "a\\.."},       // names the destination itself
    {"a\\b\\..", "a\\b\\.."},
    {"x\\.", "x\\."},
    {".hidden", ".hidden"},
    {".\\.hidden", ".hidden"},
    {"....", "...."},
    {"..a\\b", "..a\\b"},
    {"a..\\b", "a..\\b"},
    {"dir\\file.txt", "dir\\file.txt"},
    {"", ""},
    {"a:..\\x", "x"},
    {"x\\..\\C:..\\y", "y"},
};

TEST(MakeSafePath, Cases) {
  for (const Case& c : kCases) EXPECT_EQ(Safe(c.name), c.safe) << c.name;
}

TEST(MakeSafePath, WideGivesTheSameResults) {
  for (const Case& c : kCases) EXPECT_EQ(SafeW(Widen(c.name)), Widen(c.safe)) << c.name;
  EXPECT_EQ(SafeW(u"C:\\\u00E9\\..\\\u8868"), u"\u8868");
}

TEST(MakeSafePath, ReturnsAPositionInTheName) {
  const char name[] = "C:\\dir\\x";
  EXPECT_EQ(MakeSafePath(name, nullptr), name + 3);
  const wchar16 wide[] = u"..\\x";
  EXPECT_EQ(MakeSafePathW(wide, nullptr), wide + 3);
}

TEST(MakeSafePath, OutMayBeTheNameItself) {
  char name[kMaxPath] = "..\\..\\dir\\x";
  MakeSafePath(name, name);
  EXPECT_STREQ(name, "dir\\x");
  wchar16 wide[kMaxPath] = u"C:\\dir\\x";
  MakeSafePathW(wide, wide);
  EXPECT_EQ(std::u16string(wide), u"dir\\x");
}

TEST(MakeSafePath, OutHoldsAtMost1023Characters) {
  const std::string name = "\\" + std::string(2000, 'n');
  std::vector<char> out(2100, 'G');
  MakeSafePath(name.c_str(), out.data());
  EXPECT_EQ(std::strlen(out.data()), static_cast<size_t>(kMaxPath - 1));
  EXPECT_EQ(out[kMaxPath], 'G');
  const std::u16string wide = u"\\" + std::u16string(2000, u'n');
  std::vector<wchar16> wideOut(2100, u'G');
  MakeSafePathW(wide.c_str(), wideOut.data());
  EXPECT_EQ(std::u16string(wideOut.data()).size(), static_cast<size_t>(kMaxPath - 1));
}

TEST(MakeSafePath, TrailByteBackslashOnATwoByteCodePage) {
  ScopedDbcsTable dbcs;
  EXPECT_EQ(Safe("C:\\" DBCS_TRAIL_BACKSLASH "\\x"), DBCS_TRAIL_BACKSLASH "\\x");
  // Taking the trail byte for a separator can only drop more of the name.
  EXPECT_EQ(Safe("a" DBCS_TRAIL_BACKSLASH "..\\x"), "x");
}

// Depth reached below the destination when the system resolves a relative
// path, on the strictest reading: "." stays, a component of n >= 2 dots goes
// n - 1 folders up (the 95/98 family reads "..." as two steps). A last
// component made of dots only names an existing folder and creates nothing,
// so only the components that lead to it must stay inside. Returns false when
// the path is absolute or some folder on the way lies outside.
bool StaysInside(const std::string& path) {
  if (path.empty()) return true;
  if (IsPathSeparator(static_cast<unsigned char>(path[0]))) return false;
  if (path.size() > 1 && path[1] == ':') return false;
  std::vector<std::string> components(1);
  for (char c : path) {
    if (IsPathSeparator(static_cast<unsigned char>(c))) {
      components.emplace_back();
    } else {
      components.back() += c;
    }
  }
  int depth = 0;
  for (size_t i = 0; i < components.size(); ++i) {
    const std::string& part = components[i];
    const bool dotsOnly = !part.empty() && part.find_first_not_of('.') == std::string::npos;
    const bool last = i + 1 == components.size();
    if (dotsOnly && last) return true;
    if (dotsOnly) depth -= static_cast<int>(part.size()) - 1;
    else if (!part.empty()) ++depth;
    if (depth < 0) return false;
  }
  return true;
}

TEST(MakeSafePath, NoNameOfHostileCharactersLeavesTheDestination) {
  // Every name of up to seven characters from an alphabet of separators,
  // dots, drive colons and a letter.
  const char alphabet[] = {'.', '\\', '/', ':', 'a'};
  const int letters = sizeof(alphabet);
  int checked = 0;
  for (int length = 1; length <= 7; ++length) {
    int total = 1;
    for (int i = 0; i < length; ++i) total *= letters;
    for (int index = 0; index < total; ++index) {
      std::string name;
      for (int i = 0, rest = index; i < length; ++i, rest /= letters) {
        name += alphabet[rest % letters];
      }
      const std::string safe = Safe(name);
      ASSERT_TRUE(StaysInside(safe)) << "name " << name << " gives " << safe;
      ASSERT_EQ(SafeW(Widen(name)), Widen(safe)) << name;
      ++checked;
    }
  }
  EXPECT_GT(checked, 90000);
}

TEST(MakeSafePath, ResolverCatchesEscapes) {
  // The check above is only as good as this resolver.
  EXPECT_FALSE(StaysInside("..\\x"));
  EXPECT_FALSE(StaysInside("a\\...\\x"));
  EXPECT_FALSE(StaysInside("\\x"));
  EXPECT_FALSE(StaysInside("C:x"));
  EXPECT_TRUE(StaysInside("a\\..\\x"));
  EXPECT_TRUE(StaysInside("a\\.."));
  EXPECT_TRUE(StaysInside("..."));
}

}  // namespace
