// The time record: calendar fields, DOS times, and the round trip through
// file times with the part below one second.
#include "util/time_record.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

// File times count 100-nanosecond units, so the remainder below one second runs from 0 to 9999999.
constexpr uint64_t kUnitsPerSecond = 10000000;

// dayOfWeek counts from Sunday as 0, so 1601-01-01, a Monday, is 1. dayOfYear counts from 0 on
// January 1.
struct CalendarCase {
  uint32_t year, month, day;
  uint32_t dayOfWeek, dayOfYear;
  // For example, 1970-01-01 is 11644473600 seconds after the start, plus 43200 for noon.
  uint64_t noonSeconds;  // local noon of that day, in seconds since 1601-01-01
};

// The table runs from the first supported day to 9999-12-31 and covers each century leap rule.
const CalendarCase kCalendar[] = {
    {1601, 1, 1, 1, 0, 43200ull},
    {1900, 3, 1, 4, 59, 9440625600ull},    // 1900 is no leap year
    {1970, 1, 1, 4, 0, 11644516800ull},
    {1980, 1, 1, 2, 0, 11960049600ull},
    {2000, 2, 29, 2, 59, 12596299200ull},  // 2000 is one
    {2000, 12, 31, 0, 365, 12622737600ull},
    {2023, 7, 15, 6, 195, 13333896000ull},
    {2024, 12, 31, 2, 365, 13380120000ull},
    {2100, 3, 1, 1, 59, 15752059200ull},   // 2100 is none
    {9999, 12, 31, 5, 364, 265046731200ull},
};

// The UTC file time of a local reading, through the system's time zone: the
// calendar arithmetic is what is under test, not the zone.
uint64_t UtcOf(uint64_t localSeconds, uint32_t remainder) {
  uint64_t utc = 0;
  // A failed zone conversion fails the test and yields 0.
  EXPECT_TRUE(plat::LocalToFileTime(localSeconds * kUnitsPerSecond + remainder, &utc));
  return utc;
}

TEST(TimeRecord, FileTimeGivesCalendarFields) {
  for (const CalendarCase& c : kCalendar) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    TimeRecord r;
    // 3723 seconds is 1 h 2 min 3 s past noon, and 4567890 units is 0.456789 s.
    FileTimeToRecord(&r, UtcOf(c.noonSeconds + 3723, 4567890));  // 13:02:03.456789
    EXPECT_EQ(c.year, r.year);
    EXPECT_EQ(c.month, r.month);
    EXPECT_EQ(c.day, r.day);
    EXPECT_EQ(13u, r.hour);
    EXPECT_EQ(2u, r.minute);
    EXPECT_EQ(3u, r.second);
    EXPECT_EQ(4567890u, r.remainder);
    EXPECT_EQ(c.dayOfWeek, r.dayOfWeek);
    EXPECT_EQ(c.dayOfYear, r.dayOfYear);
  }
}

TEST(TimeRecord, RecordGivesFileTime) {
  for (const CalendarCase& c : kCalendar) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    // Value-initialisation zeroes minute, second and the other fields not set below.
    TimeRecord r{};
    r.year = c.year;
    r.month = c.month;
    r.day = c.day;
    r.hour = 12;
    // A remainder of one unit checks that the sub-second part reaches the file time.
    r.remainder = 1;
    uint64_t utc = 0;
    ASSERT_TRUE(RecordToFileTime(r, &utc));
    EXPECT_EQ(UtcOf(c.noonSeconds, 1), utc);
  }
}

TEST(TimeRecord, RoundTripKeepsTheSubSecondPart) {
  const uint64_t kTimes[] = {
      UtcOf(43200, 0),                    // the first day
      UtcOf(12596299200ull, 9999999),     // a leap day, last unit of its second
      UtcOf(13333896000ull + 1, 1),       // one unit past a whole second
      UtcOf(13380120000ull + 43199, 5000000),  // the last second of a year
  };
  for (uint64_t t : kTimes) {
    TimeRecord r;
    FileTimeToRecord(&r, t);
    uint64_t back = 0;
    ASSERT_TRUE(RecordToFileTime(r, &back));
    // Exact equality shows the record keeps the time down to a single unit.
    EXPECT_EQ(t, back);
  }
}

TEST(TimeRecord, FileTimeBeyondTheCalendarGivesNoTime) {
  TimeRecord r;
  // The year is preset so that the check below proves the call cleared it.
  r.year = 2000;
  // 2^63 units lies well past the 9999-12-31 entry, which is about 2.65e18 units.
  FileTimeToRecord(&r, 0x8000000000000000ull);
  EXPECT_EQ(0u, r.year);
}

TEST(TimeRecord, InvalidRecordsGiveNoFileTime) {
  struct Case {
    uint32_t year, month, day, hour, minute, second;
  };
  const Case kInvalid[] = {
      {0, 1, 1, 0, 0, 0},      {1600, 12, 31, 0, 0, 0}, {2023, 0, 1, 0, 0, 0},
      {2023, 13, 1, 0, 0, 0},  {2023, 1, 0, 0, 0, 0},   {2023, 2, 29, 0, 0, 0},
      {2100, 2, 29, 0, 0, 0},  {2023, 4, 31, 0, 0, 0},  {2023, 1, 1, 24, 0, 0},
      {2023, 1, 1, 0, 60, 0},  {2023, 1, 1, 0, 0, 60},
  };
  for (const Case& c : kInvalid) {
    TimeRecord r{};
    r.year = c.year;
    r.month = c.month;
    r.day = c.day;
    r.hour = c.hour;
    r.minute = c.minute;
    r.second = c.second;
    // The preset value is not checked; only the return value is.
    uint64_t t = 12345;
    EXPECT_FALSE(RecordToFileTime(r, &t)) << c.year << "-" << c.month << "-" << c.day << " "
                                          << c.hour << ":" << c.minute << ":" << c.second;
  }
  // The same day in a leap year is accepted, so the rejections above depend on the year.
  TimeRecord leap{};
  leap.year = 2024;
  leap.month = 2;
  leap.day = 29;
  uint64_t t;
  EXPECT_TRUE(RecordToFileTime(leap, &t));
}

TEST(TimeRecord, DosTimeZeroIsTheEmptyDateOf1980) {
  TimeRecord r;
  // These fields are preset to show which ones the conversion leaves alone and which it clears.
  r.dayOfWeek = 5;
  r.dayOfYear = 77;
  r.remainder = 123;
  DosTimeToRecord(&r, 0);
  EXPECT_EQ(1980u, r.year);
  EXPECT_EQ(0u, r.month);
  EXPECT_EQ(0u, r.day);
  EXPECT_EQ(0u, r.hour);
  EXPECT_EQ(0u, r.minute);
  EXPECT_EQ(0u, r.second);
  EXPECT_EQ(0u, r.remainder);
  EXPECT_EQ(5u, r.dayOfWeek);  // left as they were
  EXPECT_EQ(77u, r.dayOfYear);
  // The zeroed month and day still encode back to 0.
  EXPECT_EQ(0u, RecordToDosTime(r));
}

TEST(TimeRecord, DosTimeFields) {
  struct Case {
    uint32_t dos;
    uint32_t year, month, day, hour, minute, second;
  };
  const Case kCases[] = {
      {0x00210000u, 1980, 1, 1, 0, 0, 0},
      {0x5AF2B467u, 2025, 7, 18, 22, 35, 14},
      {0xFF9FBF7Du, 2107, 12, 31, 23, 59, 58},
  };
  for (const Case& c : kCases) {
    TimeRecord r{};
    DosTimeToRecord(&r, c.dos);
    EXPECT_EQ(c.year, r.year);
    EXPECT_EQ(c.month, r.month);
    EXPECT_EQ(c.day, r.day);
    EXPECT_EQ(c.hour, r.hour);
    EXPECT_EQ(c.minute, r.minute);
    EXPECT_EQ(c.second, r.second);
    EXPECT_EQ(c.dos, RecordToDosTime(r));
  }
}

TEST(TimeRecord, DosSecondsAreAlwaysEven) {
  // All 32 codes in the low five bits decode to twice their value, so DOS seconds are always even.
  for (uint32_t code = 0; code < 32; code++) {
    TimeRecord r{};
    DosTimeToRecord(&r, 0x00210000u | code);
    EXPECT_EQ(code * 2, r.second);
  }
  TimeRecord odd{};
  DosTimeToRecord(&odd, 0x00210000u);
  // An odd second is halved with the remainder dropped when encoding.
  odd.second = 59;
  EXPECT_EQ(29u, RecordToDosTime(odd) & 0x1F);  // 59 s is stored as 58 s
}

TEST(TimeRecord, DosTimeOutsideItsYearsIsPinned) {
  TimeRecord early{};
  early.year = 1979;
  early.month = 12;
  early.day = 31;
  early.hour = 23;
  // A date before 1980 is pinned to the 1980-01-01 00:00:00 code.
  EXPECT_EQ(0x00210000u, RecordToDosTime(early));
  TimeRecord late{};
  late.year = 2108;
  late.month = 1;
  late.day = 1;
  // A date past 2107 is pinned to the 2107-12-31 23:59:58 code.
  EXPECT_EQ(0xFF9FBF7Du, RecordToDosTime(late));
}

TEST(TimeRecord, DayOfYear) {
  struct Case {
    uint32_t year, month, day, expected;
  };
  const Case kCases[] = {
      {2023, 1, 1, 0},    {2023, 3, 1, 59},   {2024, 3, 1, 60},   {2024, 2, 29, 59},
      {2024, 12, 31, 365}, {2023, 12, 31, 364}, {1900, 12, 31, 364}, {2000, 12, 31, 365},
      {2100, 3, 1, 59},   {2400, 3, 1, 60},
      // Damaged dates stay within the month table.
      {2023, 0, 0, 0},    {2023, 15, 1, 365}, {2024, 13, 1, 366},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.expected, DayOfYear(c.year, c.month, c.day))
        << c.year << "-" << c.month << "-" << c.day;
  }
}

}  // namespace
