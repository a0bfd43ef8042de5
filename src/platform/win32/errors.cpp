// The last error is the thread's Win32 error.
#include "platform/win32/support.h"

namespace plat {

uint32_t LastError() { return GetLastError(); }

void SetLastErrorCode(uint32_t code) { SetLastError(code); }

}  // namespace plat
