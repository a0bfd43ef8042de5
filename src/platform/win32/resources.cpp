// Texts of the program's own string table.
#include "platform/win32/support.h"

namespace plat {

int LoadStringResource(uint32_t id, char* out, int size) {
  if (size <= 0) return 0;
  out[0] = 0;  // an id without text leaves an empty text, as on the POSIX side
  return LoadStringA(GetModuleHandleA(nullptr), id, out, size);
}

}  // namespace plat
