// The built-in tables of the POSIX side held against the system's own code
// pages 1252 and 437, byte by byte, both ways.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/posix/codepage_tables.h"

namespace {

void ExpectTableMatchesSystem(UINT codePage, const wchar16* upper) {
  for (int c = 0; c < 256; ++c) {
    const char byte = static_cast<char>(c);
    WCHAR unit = 0;
    ASSERT_EQ(MultiByteToWideChar(codePage, 0, &byte, 1, &unit, 1), 1) << c;
    const wchar16 expected = c < 0x80 ? wchar16(c) : upper[c - 0x80];
    EXPECT_EQ(unit, expected) << "code page " << codePage << " byte " << c;

    char back = 0;
    BOOL usedDefault = FALSE;
    ASSERT_EQ(WideCharToMultiByte(codePage, 0, &unit, 1, &back, 1, nullptr, &usedDefault), 1);
    EXPECT_EQ(static_cast<unsigned char>(back), c) << "code page " << codePage << " byte " << c;
    EXPECT_FALSE(usedDefault) << c;
  }
}

TEST(CodePageTables, Windows1252MatchesTheSystem) {
  ExpectTableMatchesSystem(1252, plat::kWindows1252Upper);
}

TEST(CodePageTables, CodePage437MatchesTheSystem) {
  ExpectTableMatchesSystem(437, plat::kCodePage437Upper);
}

TEST(CodePageTables, TestSystemUsesTheseCodePages) {
  // The unit tests expect the code pages of the POSIX side.
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(GetOEMCP(), 437u);
}

}  // namespace
