// File times and the local time zone, as the system converts them.
#include "platform/win32/support.h"

namespace plat {

bool FileTimeToLocal(uint64_t utc, uint64_t* local) {
  FILETIME in = win32::ToFileTime(utc);
  FILETIME out;
  if (!FileTimeToLocalFileTime(&in, &out)) return false;
  *local = win32::FromFileTime(out);
  return true;
}

bool LocalToFileTime(uint64_t local, uint64_t* utc) {
  FILETIME in = win32::ToFileTime(local);
  FILETIME out;
  if (!LocalFileTimeToFileTime(&in, &out)) return false;
  *utc = win32::FromFileTime(out);
  return true;
}

uint64_t CurrentFileTime() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return win32::FromFileTime(now);
}

}  // namespace plat
