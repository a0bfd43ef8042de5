// File times (100 ns units since 1601-01-01 UTC) and the local time zone of
// the C library. Local time is taken with the offset in force at the moment
// converted, so summer and winter times each keep their own offset.
#include <time.h>

#include "platform/posix/support.h"

namespace plat {

namespace {

constexpr int64_t kUnitsPerSecond = 10000000;
// 1601-01-01 to 1970-01-01 in file-time units.
constexpr int64_t kUnixEpoch = 116444736000000000LL;
constexpr uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Seconds to add to UTC for local time at the given moment.
bool LocalOffsetAt(int64_t unixSeconds, int64_t* offset) {
  tzset();  // cheap when TZ has not changed; picks it up when it has
  time_t t = static_cast<time_t>(unixSeconds);
  struct tm local;
  if (localtime_r(&t, &local) == nullptr) {
    SetLastErrorCode(kErrorInvalidParameter);
    return false;
  }
  *offset = local.tm_gmtoff;
  return true;
}

bool AddSeconds(uint64_t fileTime, int64_t seconds, uint64_t* out) {
  int64_t result = static_cast<int64_t>(fileTime) + seconds * kUnitsPerSecond;
  if (result < 0) {
    SetLastErrorCode(kErrorInvalidParameter);
    return false;
  }
  *out = static_cast<uint64_t>(result);
  return true;
}

int64_t UnixSeconds(uint64_t fileTime) {
  return FloorDiv(static_cast<int64_t>(fileTime) - kUnixEpoch, kUnitsPerSecond);
}

}  // namespace

namespace posix {

uint64_t FileTimeFromTimespec(const struct timespec& ts) {
  int64_t units = static_cast<int64_t>(ts.tv_sec) * kUnitsPerSecond + ts.tv_nsec / 100 + kUnixEpoch;
  return units < 0 ? 0 : static_cast<uint64_t>(units);
}

bool TimespecFromFileTime(uint64_t fileTime, struct timespec* out) {
  if (fileTime > kMaxFileTime) return false;
  int64_t units = static_cast<int64_t>(fileTime) - kUnixEpoch;
  int64_t seconds = FloorDiv(units, kUnitsPerSecond);
  out->tv_sec = static_cast<time_t>(seconds);
  out->tv_nsec = static_cast<long>((units - seconds * kUnitsPerSecond) * 100);
  return true;
}

}  // namespace posix

bool FileTimeToLocal(uint64_t utc, uint64_t* local) {
  if (utc > kMaxFileTime) {
    SetLastErrorCode(kErrorInvalidParameter);
    return false;
  }
  int64_t offset;
  return LocalOffsetAt(UnixSeconds(utc), &offset) && AddSeconds(utc, offset, local);
}

bool LocalToFileTime(uint64_t local, uint64_t* utc) {
  if (local > kMaxFileTime) {
    SetLastErrorCode(kErrorInvalidParameter);
    return false;
  }
  // The offset depends on the UTC moment we are looking for: guess it from
  // the local reading, then take the offset in force at the guessed moment.
  // A local time that occurs twice (clocks set back) gives one of its two
  // moments; one that never occurs (clocks set forward) is moved by the jump.
  int64_t localSeconds = UnixSeconds(local);
  int64_t guess, offset;
  if (!LocalOffsetAt(localSeconds, &guess) || !LocalOffsetAt(localSeconds - guess, &offset)) {
    return false;
  }
  return AddSeconds(local, -offset, utc);
}

uint64_t CurrentFileTime() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return posix::FileTimeFromTimespec(now);
}

}  // namespace plat
