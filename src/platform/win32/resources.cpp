// Texts of the program's own string table.
#include "platform/win32/support.h"

namespace plat {

int LoadStringResource(uint32_t id, char* out, int size) {
  if (size <= 0) return 0;
  return LoadStringA(GetModuleHandleA(nullptr), id, out, size);
}

}  // namespace plat
