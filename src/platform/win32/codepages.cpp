// Code pages on Windows: the system's own conversions, case mapping and
// comparison in the ANSI and OEM code pages of the running system.
#include <windows.h>

#include "platform/platform.h"

namespace plat {

static_assert(sizeof(wchar16) == sizeof(WCHAR), "UTF-16 units are WCHARs");

int MultiByteToWide(uint32_t codePage, const char* source, int sourceLength, wchar16* out,
                    int outCapacity) {
  return MultiByteToWideChar(codePage, 0, source, sourceLength, reinterpret_cast<LPWSTR>(out),
                             outCapacity);
}

int WideToMultiByte(uint32_t codePage, const wchar16* source, int sourceLength, char* out,
                    int outCapacity) {
  return WideCharToMultiByte(codePage, 0, reinterpret_cast<LPCWSTR>(source), sourceLength, out,
                             outCapacity, nullptr, nullptr);
}

void OemToAnsiBytes(const char* source, char* out, uint32_t length) {
  OemToCharBuffA(source, out, length);
}

void AnsiToOemBytes(const char* source, char* out, uint32_t length) {
  CharToOemBuffA(source, out, length);
}

unsigned char UpperAnsiChar(unsigned char c) {
  // With the high word zero, CharUpperA takes and returns one character in
  // the low word instead of a string pointer.
  LPSTR result = CharUpperA(reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(c)));
  return static_cast<unsigned char>(reinterpret_cast<ULONG_PTR>(result) & 0xFF);
}

int CompareNoCaseRaw(const char* a, int aLength, const char* b, int bLength) {
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, a, aLength, b,
                        bLength);
}

uint32_t AnsiMaxCharSize() {
  CPINFO info;
  if (!GetCPInfo(CP_ACP, &info)) return 1;
  return info.MaxCharSize;
}

bool IsAnsiLeadByte(unsigned char c) {
  return IsDBCSLeadByte(c) != FALSE;
}

}  // namespace plat
