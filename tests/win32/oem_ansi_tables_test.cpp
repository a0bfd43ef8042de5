// The POSIX side's direct OEM <-> ANSI byte tables held against the system's
// own conversions of code page 437 to 1252 and back.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/posix/codepage_tables.h"

namespace {

void ExpectBytesMatch(bool oemToAnsi, const unsigned char* upper) {
  char all[256];
  for (int c = 0; c < 256; ++c) all[c] = static_cast<char>(c);
  char converted[256];
  if (oemToAnsi) {
    OemToCharBuffA(all, converted, 256);
  } else {
    CharToOemBuffA(all, converted, 256);
  }
  for (int c = 0; c < 256; ++c) {
    const unsigned char expected = c < 0x80 ? static_cast<unsigned char>(c) : upper[c - 0x80];
    EXPECT_EQ(static_cast<unsigned char>(converted[c]), expected)
        << (oemToAnsi ? "OEM to ANSI" : "ANSI to OEM") << " byte " << c;
  }
}

TEST(OemAnsiTables, OemToAnsiMatchesTheSystem) {
  ExpectBytesMatch(true, plat::kOemToAnsiUpper);
}

TEST(OemAnsiTables, AnsiToOemMatchesTheSystem) {
  ExpectBytesMatch(false, plat::kAnsiToOemUpper);
}

}  // namespace
