// The time record in which all file times travel: local date and time with
// the part below one second in 100 ns units. year 0 means "no time".
#pragma once

#include "util/types.h"

struct TimeRecord {
  uint32_t year;
  uint32_t month;      // 1-12
  uint32_t day;        // 1-31
  uint32_t hour;       // 0-23
  uint32_t minute;     // 0-59
  uint32_t second;     // 0-59
  uint32_t remainder;  // below one second, 100 ns units
  uint32_t dayOfWeek;  // 0-6, Sunday 0
  uint32_t dayOfYear;  // 0-based
};

// A record of a date and time (day of week and of year left 0).
TimeRecord MakeTimeRecord(uint32_t year, uint32_t month, uint32_t day, uint32_t hour,
                          uint32_t minute, uint32_t second, uint32_t remainder = 0);

// File times: 100 ns units since 1601-01-01, UTC.
void FileTimeToRecord(TimeRecord* out, uint64_t fileTimeUtc);
bool RecordToFileTime(const TimeRecord& record, uint64_t* fileTimeUtc);
uint32_t RecordToDosTime(const TimeRecord& record);
// Leaves dayOfWeek and dayOfYear as they were; remainder becomes 0.
void DosTimeToRecord(TimeRecord* out, uint32_t dosTime);
// Day of the year (0-based) of a date, with leap years.
uint32_t DayOfYear(uint32_t year, uint32_t month, uint32_t day);
