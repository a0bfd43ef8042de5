// Conversions between the names of the interface (ANSI or UTF-16) and the
// UTF-8 names of the file system, through the code-page conversions.
#include <stdlib.h>
#include <string.h>

#include "platform/posix/support.h"

namespace plat {
namespace posix {

namespace {

// Text from one code page to another through UTF-16. The temporary buffer is
// sized for the worst case: every code page here gives at most one UTF-16
// unit per source byte.
bool Recode(uint32_t from, const char* text, uint32_t to, char* out, int outSize) {
  size_t units = strlen(text) + 1;
  if (units > 0x7FFFFFFF / sizeof(wchar16)) {
    SetLastErrorCode(kErrorNotEnoughMemory);
    return false;
  }
  wchar16* wide = static_cast<wchar16*>(malloc(units * sizeof(wchar16)));
  if (wide == nullptr) {
    SetLastErrorCode(kErrorNotEnoughMemory);
    return false;
  }
  bool ok = MultiByteToWide(from, text, -1, wide, static_cast<int>(units)) > 0 &&
            WideToMultiByte(to, wide, -1, out, outSize) > 0;
  free(wide);
  if (!ok) SetLastErrorCode(kErrorInvalidName);
  return ok;
}

void BackslashesToSlashes(char* name) {
  // 0x5C never occurs inside a multi-byte UTF-8 sequence.
  for (; *name != 0; name++) {
    if (*name == '\\') *name = '/';
  }
}

}  // namespace

bool AnsiToUtf8(const char* text, char* out, int outSize) {
  return Recode(kCodePageAnsi, text, kCodePageUtf8, out, outSize);
}

bool Utf8ToAnsi(const char* text, char* out, int outSize) {
  return Recode(kCodePageUtf8, text, kCodePageAnsi, out, outSize);
}

bool NativeNameA(const char* name, char* out, int outSize) {
  if (!AnsiToUtf8(name, out, outSize)) return false;
  BackslashesToSlashes(out);
  return true;
}

bool NativeNameW(const wchar16* name, char* out, int outSize) {
  if (WideToMultiByte(kCodePageUtf8, name, -1, out, outSize) <= 0) {
    SetLastErrorCode(kErrorInvalidName);
    return false;
  }
  BackslashesToSlashes(out);
  return true;
}

bool NameFromNativeA(const char* native, char* out, int outSize) {
  return Utf8ToAnsi(native, out, outSize);
}

bool NameFromNativeW(const char* native, wchar16* out, int outCapacity) {
  if (MultiByteToWide(kCodePageUtf8, native, -1, out, outCapacity) <= 0) {
    SetLastErrorCode(kErrorInvalidName);
    return false;
  }
  return true;
}

}  // namespace posix
}  // namespace plat
