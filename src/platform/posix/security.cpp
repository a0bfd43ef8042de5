// Files on this side carry neither security descriptors nor named streams.
#include "platform/posix/support.h"

namespace plat {

bool SupportsNtfsData() { return false; }

bool EnableSecurityPrivileges() { return false; }

bool SetFileSecurityDescriptor(const char*, const wchar16*, uint32_t, const void*) {
  SetLastErrorCode(kErrorInvalidParameter);
  return false;
}

}  // namespace plat
