// The lead-byte table and the walkers that step over two-byte characters.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "unit/dbcs_table.h"
#include "util/charset.h"

namespace {

// The table is filled from the platform's ANSI code page: each of the 256 entries must match
// plat::IsAnsiLeadByte, and DBCS mode is on only when a character can take more than one byte. The
// saved table is put back because g_leadBytes is global and later tests depend on it.
TEST(LeadByteTable, FilledFromTheSystem) {
  const LeadByteTable saved = g_leadBytes;
  InitLeadByteTable();
  EXPECT_EQ(g_leadBytes.dbcsMode, plat::AnsiMaxCharSize() > 1);
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(g_leadBytes.isLead[c], plat::IsAnsiLeadByte(static_cast<unsigned char>(c))) << c;
  }
  SetLeadByteTable(saved.isLead, saved.dbcsMode);
}

TEST(LeadByteTable, SingleByteCodePageStepsOneByteAtATime) {
  // 1252 is the ANSI code page of the POSIX side and of the Windows test setup.
  const LeadByteTable saved = g_leadBytes;
  InitLeadByteTable();
  EXPECT_FALSE(g_leadBytes.dbcsMode);
  // On a single-byte code page 0x95 is no lead byte, so the walker steps one byte and the 0x5C at
  // offset 1 counts as a real backslash.
  const char text[] = DBCS_TRAIL_BACKSLASH "x";
  EXPECT_EQ(NextChar(text), text + 1);
  EXPECT_EQ(FindCharDbcs(text, '\\'), text + 1);
  SetLeadByteTable(saved.isLead, saved.dbcsMode);
}

// Offsets: "a" at 0, the two-byte character at 1-2, "b" at 3, so the steps go 0, 1, 3, 4.
TEST(DbcsWalkers, NextCharStepsOverTwoByteCharacters) {
  ScopedDbcsTable dbcs;
  const char text[] = "a" DBCS_TRAIL_BACKSLASH "b";
  EXPECT_EQ(NextChar(text), text + 1);
  EXPECT_EQ(NextChar(text + 1), text + 3);
  EXPECT_EQ(NextChar(text + 3), text + 4);
}

// A lead byte just before the terminator is stepped over alone, so the walk never passes the
// string's end.
TEST(DbcsWalkers, LeadByteBeforeTheTerminatorStandsAlone) {
  ScopedDbcsTable dbcs;
  const char text[] = "a\x95";
  EXPECT_EQ(NextChar(text + 1), text + 2);
  EXPECT_EQ(FindCharDbcs(text, 'z'), nullptr);
}

// 0x95 is still marked as a lead byte, but with dbcsMode false the walkers step byte by byte.
TEST(DbcsWalkers, ModeOffIgnoresTheTable) {
  ScopedDbcsTable dbcs;
  const LeadByteTable withLeads = g_leadBytes;
  SetLeadByteTable(withLeads.isLead, false);
  const char text[] = DBCS_TRAIL_BACKSLASH;
  EXPECT_EQ(NextChar(text), text + 1);
}

// "dir" fills 0-2, 0x95 0x5C is 3-4, the real backslash is 5, "name" is 6-9 and 0x83 0x5C is
// 10-11. The trail bytes at 4 and 11 are skipped, so offset 5 is both the first and the last
// match.
TEST(DbcsWalkers, FindCharSkipsTrailBytes) {
  ScopedDbcsTable dbcs;
  const char text[] = "dir" DBCS_TRAIL_BACKSLASH "\\name" DBCS_TRAIL_BACKSLASH_2;
  EXPECT_EQ(FindCharDbcs(text, '\\'), text + 5);
  EXPECT_EQ(FindLastCharDbcs(text, '\\'), text + 5);
  const char onlyTrail[] = DBCS_TRAIL_BACKSLASH DBCS_TRAIL_BACKSLASH_2;
  EXPECT_EQ(FindCharDbcs(onlyTrail, '\\'), nullptr);
  EXPECT_EQ(FindLastCharDbcs(onlyTrail, '\\'), nullptr);
}

// No table is installed here; in plain ASCII text every byte stands alone, and an empty string
// gives nullptr.
TEST(DbcsWalkers, FindCharFirstAndLast) {
  const char text[] = "a.b.c";
  EXPECT_EQ(FindCharDbcs(text, '.'), text + 1);
  EXPECT_EQ(FindLastCharDbcs(text, '.'), text + 3);
  EXPECT_EQ(FindCharDbcs(text, 'x'), nullptr);
  EXPECT_EQ(FindCharDbcs("", 'x'), nullptr);
}

TEST(DbcsWalkers, TrailByteEqualToTheSoughtLetter) {
  ScopedDbcsTable dbcs;
  // 0x82 0x61 is one character whose trail byte is "a".
  const char text[] = "\x82" "a" "a";
  // Offset 1 is a trail byte, so the first stand-alone "a" is at 2, which is also the last.
  EXPECT_EQ(FindCharDbcs(text, 'a'), text + 2);
  EXPECT_EQ(FindLastCharDbcs(text, 'a'), text + 2);
}

}  // namespace
