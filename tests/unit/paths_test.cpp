// Path and name operations (the safe-path rules have a file of their own).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "unit/dbcs_table.h"
#include "util/paths.h"

namespace {

std::string NamePart(const char* path) {
  return FileNamePart(path);
}

// Both the backslash and the forward slash count as separators, but the drive colon does not, and
// neither does the terminating zero.
TEST(Paths, IsPathSeparator) {
  EXPECT_TRUE(IsPathSeparator('\\'));
  EXPECT_TRUE(IsPathSeparator('/'));
  EXPECT_FALSE(IsPathSeparator(':'));
  EXPECT_FALSE(IsPathSeparator(0));
  // The argument is 0x15C, whose low byte equals a backslash; it is refused, so the whole value is
  // compared rather than only its low byte.
  EXPECT_FALSE(IsPathSeparator(0x5C + 0x100));
}

// A backslash is appended unless the string already ends in one. A trailing forward slash does not
// count ("dir/" becomes "dir/\"), and both the empty string and a bare "C:" gain one.
TEST(Paths, AddTrailingBackslash) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"", "\\"}, {"C:\\dir", "C:\\dir\\"}, {"C:\\dir\\", "C:\\dir\\"}, {"dir/", "dir/\\"},
      {"C:", "C:\\"},
  };
  for (const Case& c : cases) {
    char buffer[kMaxPath];
    std::strcpy(buffer, c.in);
    AddTrailingBackslash(buffer);
    EXPECT_STREQ(buffer, c.out) << c.in;
  }
}

// kMaxPath - 1 letters fill a kMaxPath buffer up to its terminator, so one more character would
// need kMaxPath + 1 bytes. The string must stay as it was, and the guard byte 'G' just past the
// buffer must survive.
TEST(Paths, AddTrailingBackslashNeverOverflows) {
  char buffer[kMaxPath + 1];
  std::memset(buffer, 'a', kMaxPath - 1);
  buffer[kMaxPath - 1] = 0;
  buffer[kMaxPath] = 'G';
  AddTrailingBackslash(buffer);
  EXPECT_EQ(std::strlen(buffer), static_cast<size_t>(kMaxPath - 1));
  EXPECT_EQ(buffer[kMaxPath], 'G');
}

// ScopedDbcsTable switches on a two-byte code page for this scope. The final byte equals a
// backslash but is the second half of a character, so it is not taken as a separator and a real
// one is still appended.
TEST(Paths, AddTrailingBackslashAfterTrailByteBackslash) {
  ScopedDbcsTable dbcs;
  char buffer[kMaxPath] = "C:\\" DBCS_TRAIL_BACKSLASH;
  AddTrailingBackslash(buffer);
  EXPECT_STREQ(buffer, "C:\\" DBCS_TRAIL_BACKSLASH "\\");
}

// The name starts after the last '\' or '/', or after a leading drive "X:". A colon anywhere else
// ("ab:c", ":x") is part of the name, and "C:" alone has an empty name.
TEST(Paths, FileNamePart) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"C:x", "x"},       {"dir/", ""},         {"a\\b/c", "c"},   {"name", "name"},
      {"", ""},           {"C:\\dir\\f.txt", "f.txt"}, {"\\", ""}, {"C:", ""},
      {"ab:c", "ab:c"},   {":x", ":x"},
  };
  for (const Case& c : cases) EXPECT_EQ(NamePart(c.path), c.name) << c.path;
  char writable[] = "dir\\file";
  // The writable overload points into the caller's own buffer: for "dir\file", writable + 4 is the
  // 'f'.
  EXPECT_EQ(FileNamePart(writable), writable + 4);
}

TEST(Paths, FileNamePartOnATwoByteCodePage) {
  ScopedDbcsTable dbcs;
  // The trail byte that equals a backslash is not a separator, so the name starts after the real
  // backslash at index 3, and the two-byte character stays whole.
  EXPECT_EQ(NamePart("dir\\" DBCS_TRAIL_BACKSLASH "x"), DBCS_TRAIL_BACKSLASH "x");
  EXPECT_EQ(NamePart(DBCS_TRAIL_BACKSLASH "name"), DBCS_TRAIL_BACKSLASH "name");
  // A two-byte character before ":" is no drive letter.
  EXPECT_EQ(NamePart("\x95:x"), "\x95:x");
  EXPECT_EQ(NamePart("d:x"), "x");
}

// The UTF-16 variant follows the same rules; the non-ASCII unit before the backslash does not stop
// the backslash from being seen as a separator.
TEST(Paths, FileNamePartW) {
  struct Case {
    const char16_t* path;
    const char16_t* name;
  };
  const Case cases[] = {
      {u"C:x", u"x"}, {u"dir/", u""}, {u"a\\b/c", u"c"}, {u"name", u"name"},
      {u"", u""},     {u"C:", u""},   {u"\u8868\\x", u"x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::u16string(FileNamePartW(c.path)), c.name);
  }
}

// GetExtension points at the last dot of the name part, dot included. A dot in a folder
// ("dir.d\file") does not count and gives nullptr, a trailing dot gives ".", and a leading dot
// makes the whole name the extension.
TEST(Paths, GetExtension) {
  EXPECT_EQ(GetExtension("dir.d\\file"), nullptr);
  EXPECT_STREQ(GetExtension("file.tar.gz"), ".gz");
  EXPECT_STREQ(GetExtension("C:\\dir.d\\file."), ".");
  EXPECT_STREQ(GetExtension(".profile"), ".profile");
  EXPECT_EQ(GetExtension(""), nullptr);
}

// The extension is given without its dot and compared without regard to case. It must match the
// whole extension, so "ex" does not match "exe".
TEST(Paths, HasExtension) {
  EXPECT_TRUE(HasExtension("setup.EXE", "exe"));
  EXPECT_TRUE(HasExtension("dir\\a.b.Lnk", "LNK"));
  EXPECT_FALSE(HasExtension("setup.exe", "ex"));
  EXPECT_FALSE(HasExtension("setup", "exe"));
  // The extension comes only from the name part, so text after a dot in a folder name never
  // matches.
  EXPECT_FALSE(HasExtension("exe.d\\setup", "d\\setup"));
  EXPECT_TRUE(HasExtension("file.", ""));
}

// When the wide name is non-null and non-empty it alone decides; otherwise the narrow name is
// checked. Two null names give false.
TEST(Paths, HasWildcards) {
  EXPECT_TRUE(HasWildcards("*.txt", nullptr));
  EXPECT_TRUE(HasWildcards("a?", u""));  // an empty wide name does not count
  EXPECT_FALSE(HasWildcards("plain", nullptr));
  EXPECT_FALSE(HasWildcards(nullptr, nullptr));
  EXPECT_TRUE(HasWildcards("plain", u"wide*"));
  EXPECT_FALSE(HasWildcards("narrow?", u"wide"));  // the wide name decides
}

// The folder part runs up to and including the last separator or drive colon: "file" gives an
// empty string and "C:file" gives "C:".
TEST(Paths, GetFolderPart) {
  char out[kMaxPath];
  GetFolderPart("C:\\dir\\file", out);
  EXPECT_STREQ(out, "C:\\dir\\");
  GetFolderPart("file", out);
  EXPECT_STREQ(out, "");
  GetFolderPart("C:file", out);
  EXPECT_STREQ(out, "C:");
}

// The last component is removed together with its separator, but a root separator stays ("C:\x"
// becomes "C:\", "\x" becomes "\"). A trailing backslash is removed as an empty name, and "ab\c"
// shows that a two-letter prefix is not a drive.
TEST(Paths, RemoveNamePart) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"C:\\x", "C:\\"}, {"C:\\a\\b", "C:\\a"}, {"\\x", "\\"},   {"x", ""},
      {"a\\b", "a"},     {"C:x", "C:"},         {"dir\\", "dir"}, {"", ""},
      {"ab\\c", "ab"},
  };
  for (const Case& c : cases) {
    char buffer[kMaxPath];
    std::strcpy(buffer, c.in);
    RemoveNamePart(buffer);
    EXPECT_STREQ(buffer, c.out) << c.in;
  }
}

// The cut is made at the real backslash before "name", not at the trail byte, so the two-byte
// character is left whole.
TEST(Paths, RemoveNamePartOnATwoByteCodePage) {
  ScopedDbcsTable dbcs;
  char buffer[kMaxPath] = "C:\\" DBCS_TRAIL_BACKSLASH "\\name";
  RemoveNamePart(buffer);
  EXPECT_STREQ(buffer, "C:\\" DBCS_TRAIL_BACKSLASH);
}

// The result points at the first byte of the last character. For an empty string it is the string
// itself, and on a two-byte code page it is the lead byte at wide + 1, not the trail byte.
TEST(Paths, LastCharacter) {
  const char text[] = "abc";
  EXPECT_EQ(LastCharacter(text), text + 2);
  const char empty[] = "";
  EXPECT_EQ(LastCharacter(empty), empty);
  ScopedDbcsTable dbcs;
  const char wide[] = "a" DBCS_TRAIL_BACKSLASH;
  EXPECT_EQ(LastCharacter(wide), wide + 1);
}

// Only an ASCII letter of either case followed by ':' qualifies; a digit, a high byte, a missing
// colon and the empty string are all refused.
TEST(Paths, IsDriveLetterPath) {
  EXPECT_TRUE(IsDriveLetterPath("c:\\"));
  EXPECT_TRUE(IsDriveLetterPath("Z:"));
  EXPECT_FALSE(IsDriveLetterPath("1:"));
  EXPECT_FALSE(IsDriveLetterPath("\xE9:"));
  EXPECT_FALSE(IsDriveLetterPath("ab"));
  EXPECT_FALSE(IsDriveLetterPath(""));
}

// A drive root always ends in a backslash, even for "D:". A UNC root needs both server and share,
// and gains a trailing backslash only when more path follows. Every other form gives "".
TEST(Paths, PathRoot) {
  struct Case {
    const char* path;
    const char* root;
  };
  const Case cases[] = {
      {"c:\\temp", "c:\\"},
      {"D:", "D:\\"},
      {"\\\\srv\\share\\dir", "\\\\srv\\share\\"},
      {"\\\\srv\\share", "\\\\srv\\share"},
      {"\\\\srv", ""},
      {"temp", ""},
      {"\\temp", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    // The buffer is filled with "garbage" first, so the empty expectations show that PathRoot
    // writes its result even when there is no root.
    char out[kMaxPath] = "garbage";
    PathRoot(c.path, out);
    EXPECT_STREQ(out, c.root) << c.path;
  }
}

TEST(Paths, PathRootOnATwoByteCodePage) {
  ScopedDbcsTable dbcs;
  char out[kMaxPath];
  // The trail byte inside the share name is not taken as the end of the share, so the root runs on
  // to the real backslash after "re".
  PathRoot("\\\\srv\\sh" DBCS_TRAIL_BACKSLASH "re\\dir", out);
  EXPECT_STREQ(out, "\\\\srv\\sh" DBCS_TRAIL_BACKSLASH "re\\");
}

// Wildcards, angle brackets, '|', '"', tab, 0x1F and the empty name are refused, while 0x7F and a
// high byte pass. A colon is accepted at index 0 or 1 in these cases and refused further on
// ("ab:", "ab:c").
TEST(Paths, IsCreatableName) {
  struct Case {
    const char* name;
    bool creatable;
  };
  const Case cases[] = {
      // "a:b" reads as drive a: and the name b; a drive-relative name never
      // reaches file creation, since the safe-path rules drop its drive.
      {"C:\\a", true}, {"a:b", true},     {"ab:c", false},    {"a?b", false},   {"", false},
      {"a*", false},   {"<a", false},     {"a>", false},    {"a|b", false},
      {"\"a", false},  {"a\tb", false},   {"\x1F", false},  {"ok name.txt", true},
      {"a", true},     {":", true},       {"ab:", false},   {"\x7F\xE9", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsCreatableName(c.name), c.creatable) << c.name;
}

TEST(Paths, IsCreatableNameOnATwoByteCodePage) {
  ScopedDbcsTable dbcs;
  // Trail bytes equal to "|" and "\" are parts of characters, not themselves.
  EXPECT_TRUE(IsCreatableName("\x83|" DBCS_TRAIL_BACKSLASH ".txt"));
  EXPECT_FALSE(IsCreatableName("\x83|" "|"));
}

// Full mode replaces every forbidden character with '_'. Partial mode keeps '<' and '>' but
// replaces '?', '*' and a colon after index 1. Both modes keep a colon at index 1 and every
// backslash.
TEST(Paths, ReplaceInvalidChars) {
  struct Case {
    const char* in;
    bool full;
    const char* out;
  };
  const Case cases[] = {
      {"a<b>:c", true, "a_b__c"},
      {"a<b>:c", false, "a<b>_c"},
      {"C:\\x?y*z", false, "C:\\x_y_z"},
      {"C:\\x\"|\t", true, "C:\\x___"},
      {"\x01:b", true, "_:b"},  // the second character keeps its ":"
      {"", true, ""},
      {"a", true, "a"},
  };
  for (const Case& c : cases) {
    char buffer[kMaxPath];
    std::strcpy(buffer, c.in);
    ReplaceInvalidChars(buffer, c.full);
    EXPECT_STREQ(buffer, c.out) << c.in;
  }
}

TEST(Paths, ReplaceInvalidCharsOnATwoByteCodePage) {
  ScopedDbcsTable dbcs;
  char buffer[kMaxPath] = "\x83|" "|?";
  // The "|" that trails 0x83 stays, while the stand-alone "|" and "?" each become '_'.
  ReplaceInvalidChars(buffer, true);
  EXPECT_STREQ(buffer, "\x83|" "__");
}

// With a null output the string is converted in place and returned; otherwise the converted copy
// goes to out, the source is left alone, and out is returned.
TEST(Paths, SlashesToBackslashes) {
  char text[] = "a/b/c";
  EXPECT_EQ(SlashesToBackslashes(text, nullptr, 0), text);
  EXPECT_STREQ(text, "a\\b\\c");

  char source[] = "x/y";
  char out[8] = "";
  EXPECT_EQ(SlashesToBackslashes(source, out, sizeof(out)), out);
  EXPECT_STREQ(out, "x\\y");
  EXPECT_STREQ(source, "x/y");  // the source stays as it was

  // "x/y" needs 4 bytes but tooSmall holds 3, so out becomes an empty string, is still returned,
  // and no partial copy is left.
  char tooSmall[3] = "zz";
  EXPECT_EQ(SlashesToBackslashes(source, tooSmall, sizeof(tooSmall)), tooSmall);
  EXPECT_STREQ(tooSmall, "");

  // The output may be the source itself; the conversion is then done in place.
  char same[] = "p/q";
  EXPECT_EQ(SlashesToBackslashes(same, same, sizeof(same)), same);
  EXPECT_STREQ(same, "p\\q");
}

TEST(Paths, SlashesToBackslashesOnATwoByteCodePage) {
  ScopedDbcsTable dbcs;
  // The slash after 0x83 is that character's second byte and stays; only the final slash is
  // converted.
  char text[] = "\x83/a/";  // 0x83 0x2F is one character
  SlashesToBackslashes(text, nullptr, 0);
  EXPECT_STREQ(text, "\x83/a\\");
}

// The number is read from the digits after the last ';' and stops at the first non-digit
// ("a;1;25x" gives 25). With true the name is cut at that ';'. With no ';' the result is 0 and the
// name is left as it is.
TEST(Paths, GetVersionNumber) {
  char name[kMaxPath] = "file.txt;3";
  EXPECT_EQ(GetVersionNumber(name, nullptr, true), 3u);
  EXPECT_STREQ(name, "file.txt");

  char keep[kMaxPath] = "a;1;25x";
  EXPECT_EQ(GetVersionNumber(keep, nullptr, false), 25u);
  EXPECT_STREQ(keep, "a;1;25x");

  char none[kMaxPath] = "plain";
  EXPECT_EQ(GetVersionNumber(none, nullptr, true), 0u);
  EXPECT_STREQ(none, "plain");
}

// The narrow name's digits come first. When the narrow name has none ("f;"), the wide name's 7 is
// used. Either way both names are cut at their ';'.
TEST(Paths, GetVersionNumberWithAWideName) {
  char name[kMaxPath] = "f;";  // no digits: the wide name's number counts
  wchar16 wide[kMaxPath] = u"f\u00E9;7";
  EXPECT_EQ(GetVersionNumber(name, wide, true), 7u);
  EXPECT_STREQ(name, "f");
  EXPECT_EQ(std::u16string(wide), u"f\u00E9");

  char first[kMaxPath] = "g;4";
  wchar16 other[kMaxPath] = u"g;9";
  // The narrow 4 wins over the wide 9, yet the wide name is still cut.
  EXPECT_EQ(GetVersionNumber(first, other, true), 4u);
  EXPECT_EQ(std::u16string(other), u"g");
}

}  // namespace
