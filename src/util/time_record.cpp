// Conversions of the time record. The steps between a file time and a
// calendar date are plain arithmetic on the proleptic Gregorian calendar,
// counted in days from 1601-01-01, the first day of a 400-year cycle; only
// the step between UTC and local time asks the system.
#include "util/time_record.h"

#include "platform/platform.h"

namespace {

constexpr uint64_t kUnitsPerSecond = 10000000;
constexpr uint64_t kSecondsPerDay = 86400;
constexpr uint32_t kFirstYear = 1601;
constexpr uint32_t kLastYear = 30827;  // the last full year a file time reaches
constexpr uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;

constexpr uint32_t kDaysPer400Years = 146097;
constexpr uint32_t kDaysPer100Years = 36524;
constexpr uint32_t kDaysPer4Years = 1461;
constexpr uint32_t kDaysPerYear = 365;
static_assert(kDaysPer400Years == 4 * kDaysPer100Years + 1, "a 400-year cycle");
static_assert(kDaysPer100Years == 25 * kDaysPer4Years - 1, "a century");

const uint8_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsLeapYear(uint32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

uint32_t DaysInMonth(uint32_t year, uint32_t month) {
  return kMonthDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

// Days from 1601-01-01 to the date, which must be valid.
uint64_t DaysFromDate(uint32_t year, uint32_t month, uint32_t day) {
  uint64_t years = year - kFirstYear;
  return years * kDaysPerYear + years / 4 - years / 100 + years / 400 + DayOfYear(year, month, day);
}

void DateFromDays(uint64_t days, TimeRecord* out) {
  // 1601-01-01 was a Monday.
  out->dayOfWeek = static_cast<uint32_t>((days + 1) % 7);
  uint64_t cycles = days / kDaysPer400Years;
  uint32_t rest = static_cast<uint32_t>(days % kDaysPer400Years);
  // The last century of a cycle and the last year of a group of four are one
  // day longer, hence the caps at 3.
  uint32_t centuries = rest / kDaysPer100Years;
  if (centuries > 3) centuries = 3;
  rest -= centuries * kDaysPer100Years;
  uint32_t fours = rest / kDaysPer4Years;
  rest -= fours * kDaysPer4Years;
  uint32_t years = rest / kDaysPerYear;
  if (years > 3) years = 3;
  rest -= years * kDaysPerYear;

  out->year =
      kFirstYear + static_cast<uint32_t>(cycles) * 400 + centuries * 100 + fours * 4 + years;
  out->dayOfYear = rest;
  uint32_t month = 1;
  while (rest >= DaysInMonth(out->year, month)) {
    rest -= DaysInMonth(out->year, month);
    month++;
  }
  out->month = month;
  out->day = rest + 1;
}

}  // namespace

uint32_t DayOfYear(uint32_t year, uint32_t month, uint32_t day) {
  // Months and days out of range count as far as the table goes, so that a
  // damaged DOS time cannot read past it.
  uint32_t fullMonths = month == 0 ? 0 : (month > 12 ? 12 : month - 1);
  uint32_t days = 0;
  for (uint32_t m = 1; m <= fullMonths; m++) days += DaysInMonth(year, m);
  return days + (day > 0 ? day - 1 : 0);
}

void FileTimeToRecord(TimeRecord* out, uint64_t fileTimeUtc) {
  uint64_t local;
  if (fileTimeUtc > kMaxFileTime || !plat::FileTimeToLocal(fileTimeUtc, &local) ||
      local > kMaxFileTime) {
    *out = TimeRecord{};  // year 0: no time
    return;
  }
  uint64_t seconds = local / kUnitsPerSecond;
  out->remainder = static_cast<uint32_t>(local % kUnitsPerSecond);
  uint32_t secondOfDay = static_cast<uint32_t>(seconds % kSecondsPerDay);
  out->hour = secondOfDay / 3600;
  out->minute = secondOfDay / 60 % 60;
  out->second = secondOfDay % 60;
  DateFromDays(seconds / kSecondsPerDay, out);
}

bool RecordToFileTime(const TimeRecord& record, uint64_t* fileTimeUtc) {
  if (record.year < kFirstYear || record.year > kLastYear || record.month < 1 ||
      record.month > 12 || record.day < 1 || record.day > DaysInMonth(record.year, record.month) ||
      record.hour > 23 || record.minute > 59 || record.second > 59) {
    return false;
  }
  uint64_t seconds = DaysFromDate(record.year, record.month, record.day) * kSecondsPerDay +
                     record.hour * 3600u + record.minute * 60u + record.second;
  uint64_t local = seconds * kUnitsPerSecond + record.remainder;
  return plat::LocalToFileTime(local, fileTimeUtc);
}

uint32_t RecordToDosTime(const TimeRecord& record) {
  // Years the format cannot hold are pinned to its first and last moment
  // instead of wrapping round into a different century.
  if (record.year < 1980) return (1u << 21) | (1u << 16);  // 1980-01-01 00:00:00
  if (record.year > 2107) {                                // 2107-12-31 23:59:58
    return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  }
  return ((record.year - 1980) << 25) | ((record.month & 0xF) << 21) | ((record.day & 0x1F) << 16) |
         ((record.hour & 0x1F) << 11) | ((record.minute & 0x3F) << 5) |
         ((record.second / 2) & 0x1F);
}

void DosTimeToRecord(TimeRecord* out, uint32_t dosTime) {
  out->second = (dosTime & 0x1F) * 2;
  out->minute = (dosTime >> 5) & 0x3F;
  out->hour = (dosTime >> 11) & 0x1F;
  out->day = (dosTime >> 16) & 0x1F;
  out->month = (dosTime >> 21) & 0xF;
  out->year = (dosTime >> 25) + 1980;
  out->remainder = 0;
}

TimeRecord MakeTimeRecord(uint32_t year, uint32_t month, uint32_t day, uint32_t hour,
                          uint32_t minute, uint32_t second, uint32_t remainder) {
  TimeRecord record{};
  record.year = year;
  record.month = month;
  record.day = day;
  record.hour = hour;
  record.minute = minute;
  record.second = second;
  record.remainder = remainder;
  return record;
}
