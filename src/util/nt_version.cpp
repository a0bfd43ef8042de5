#include "util/nt_version.h"

#include "platform/platform.h"

uint32_t NtMajorVersion() {
  // One thread only, so a plain flag does; it also spares the module the
  // guard code of a function-local static.
  static bool known = false;
  static uint32_t version = 0;
  if (!known) {
    version = plat::QueryNtMajorVersion();
    known = true;
  }
  return version;
}
