// An entry's modification time as a header stores it: the MS-DOS time field
// (two-second steps) and, when that field alone loses something, the
// extended-times field with the odd second and the part below one second.
#pragma once

#include <vector>

#include "util/time_record.h"
#include "util/types.h"

namespace tavpack {

struct EncodedTime {
  uint32_t dosTime = 0;
  std::vector<uint8_t> extTimes;  // the whole extended-times field; empty for none
  bool clamped = false;           // the time lay outside 1980 to 2107
};

// local: a local time record (FileTimeToRecord). Times before 1980 become
// 1980-01-01 00:00:00 and times after 2107 become 2107-12-31 23:59:58, the
// ends of what the MS-DOS field holds; both are then stored without an
// extended part.
EncodedTime EncodeModificationTime(const TimeRecord& local);

}  // namespace tavpack
