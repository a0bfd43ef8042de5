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

// ---- Names beyond MAX_PATH (support.cpp) ---------------------------------------

// The longest full path, in UTF-16 units, that the plain calls take: MAX_PATH
// with its terminator; a new folder must also leave room for an 8.3 name.
constexpr size_t kPlainPathLimit = MAX_PATH - 1;
constexpr size_t kPlainFolderLimit = MAX_PATH - 12 - 1;
// As a limit: the long form of any name.
constexpr size_t kAnyLength = 0;

// Whether the system is NT-class, asked once.
bool IsNtClass();

// UTF-16 text on the process heap, freed with its owner; empty (null) when it
// could not be made.
class WideText {
 public:
  WideText() = default;
  explicit WideText(size_t units);
  WideText(WideText&& other) : text_(other.text_) { other.text_ = nullptr; }
  WideText& operator=(WideText&& other);
  ~WideText();
  WideText(const WideText&) = delete;
  WideText& operator=(const WideText&) = delete;

  explicit operator bool() const { return text_ != nullptr; }
  wchar_t* get() const { return text_; }

 private:
  wchar_t* text_ = nullptr;
};

// An ANSI name in UTF-16, through the ANSI code page.
WideText WideFromAnsi(const char* name);
// The full path of name (relative names and the current folder resolved),
// with "/" read as "\".
WideText FullPathW(const wchar_t* name);

// A name in the "\\?\" form of its full path, for the wide calls, when it is
// needed: on NT-class systems, when the name or its full path is longer than
// limit. Otherwise empty, and the plain call takes the name as it stands
// (always so on the 95/98/ME family, whose wide calls do nothing).
class LongPathW {
 public:
  explicit LongPathW(const char* name, size_t limit = kPlainPathLimit);
  explicit LongPathW(const wchar16* name, size_t limit = kPlainPathLimit);

  explicit operator bool() const { return static_cast<bool>(path_); }
  const wchar_t* get() const { return path_.get(); }
  // What the wide call takes for name: the long form, or name itself.
  const wchar_t* Or(const wchar16* name) const { return path_ ? path_.get() : Wide(name); }

 private:
  void Build(const wchar_t* name, size_t limit);

  WideText path_;
};

}  // namespace win32
}  // namespace plat
