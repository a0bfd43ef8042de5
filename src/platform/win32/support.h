// Shared pieces of the Win32 side of the platform layer; nothing outside
// src/platform/win32 includes this.
#pragma once

#include <windows.h>

#include "platform/platform.h"

namespace plat {
namespace win32 {

// wchar16 and wchar_t are both 16-bit UTF-16 units on Windows.
static_assert(sizeof(wchar_t) == sizeof(wchar16), "wide characters are 16-bit on Windows");
inline const wchar_t* Wide(const wchar16* s) { return reinterpret_cast<const wchar_t*>(s); }
inline wchar_t* Wide(wchar16* s) { return reinterpret_cast<wchar_t*>(s); }

inline HANDLE ToHandle(FileHandle h) { return reinterpret_cast<HANDLE>(h); }
inline FileHandle FromHandle(HANDLE h) { return reinterpret_cast<FileHandle>(h); }

inline uint64_t FromFileTime(const FILETIME& ft) {
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
inline FILETIME ToFileTime(uint64_t t) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(t);
  ft.dwHighDateTime = static_cast<DWORD>(t >> 32);
  return ft;
}

}  // namespace win32
}  // namespace plat
