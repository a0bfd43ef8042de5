// The program's string table, built into the program from the same list the
// Windows resource script uses.
#include <string.h>

#include "platform/platform.h"

namespace plat {

namespace {

struct StringEntry {
  uint32_t id;
  const char* text;
};

const StringEntry kStrings[] = {
#define TAV_STRING(id, text) {id, text},
#include "res/strings.def"
#undef TAV_STRING
};

}  // namespace

int LoadStringResource(uint32_t id, char* out, int size) {
  if (size <= 0) return 0;
  out[0] = 0;
  for (const StringEntry& entry : kStrings) {
    if (entry.id != id) continue;
    int length = static_cast<int>(strlen(entry.text));
    if (length > size - 1) length = size - 1;  // LoadStringA cuts to the buffer
    memcpy(out, entry.text, length);
    out[length] = 0;
    return length;
  }
  return 0;
}

}  // namespace plat
