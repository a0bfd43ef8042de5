// Names beyond MAX_PATH: the plain calls refuse them, the wide calls take
// them in the "\\?\" form of their full path. That form reaches the file
// system literally (no "/" as separator, no "." or ".." resolved, no current
// folder), so the full path is made first.
#include <string.h>

#include <utility>

#include "platform/win32/support.h"

namespace plat {
namespace win32 {

namespace {

// One thread only, so a plain flag does and spares the guard code of a
// function-local static.
bool ntKnown = false;
bool ntClass = false;

// Names the system takes literally already: "\\?\" names and "\\.\" devices.
bool IsLiteral(const wchar_t* name) {
  return name[0] == L'\\' && name[1] == L'\\' && (name[2] == L'?' || name[2] == L'.') &&
         name[3] == L'\\';
}

bool IsUnc(const wchar_t* path) { return path[0] == L'\\' && path[1] == L'\\'; }

WideText Join(const wchar_t* first, const wchar_t* second) {
  size_t firstLength = wcslen(first);
  size_t secondLength = wcslen(second);
  WideText text(firstLength + secondLength + 1);
  if (text) {
    memcpy(text.get(), first, firstLength * sizeof(wchar_t));
    memcpy(text.get() + firstLength, second, (secondLength + 1) * sizeof(wchar_t));
  }
  return text;
}

bool IsTooLong(const wchar_t* name, size_t limit) {
  if (wcslen(name) > limit) return true;
  // Without a buffer the call returns the size needed, terminator included.
  DWORD needed = GetFullPathNameW(name, 0, nullptr, nullptr);
  return needed > limit + 1;
}

}  // namespace

bool IsNtClass() {
  if (!ntKnown) {
    ntClass = QueryNtMajorVersion() != 0;
    ntKnown = true;
  }
  return ntClass;
}

WideText::WideText(size_t units)
    : text_(static_cast<wchar_t*>(HeapAllocate(units * sizeof(wchar_t)))) {}

WideText& WideText::operator=(WideText&& other) {
  if (this != &other) {
    HeapRelease(text_);
    text_ = other.text_;
    other.text_ = nullptr;
  }
  return *this;
}

WideText::~WideText() { HeapRelease(text_); }

WideText WideFromAnsi(const char* name) {
  int units = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
  if (units <= 0) return WideText();
  WideText wide(static_cast<size_t>(units));
  if (wide && MultiByteToWideChar(CP_ACP, 0, name, -1, wide.get(), units) != units) {
    return WideText();
  }
  return wide;
}

WideText FullPathW(const wchar_t* name) {
  WideText slashed = Join(L"", name);
  if (!slashed) return slashed;
  for (wchar_t* c = slashed.get(); *c != 0; c++) {
    if (*c == L'/') *c = L'\\';
  }
  DWORD needed = GetFullPathNameW(slashed.get(), 0, nullptr, nullptr);
  if (needed == 0) return WideText();
  WideText full(needed);
  if (!full) return full;
  DWORD length = GetFullPathNameW(slashed.get(), needed, full.get(), nullptr);
  if (length == 0 || length >= needed) return WideText();
  return full;
}

LongPathW::LongPathW(const char* name, size_t limit) {
  if (!IsNtClass()) return;
  WideText wide = WideFromAnsi(name);
  if (wide) Build(wide.get(), limit);
}

LongPathW::LongPathW(const wchar16* name, size_t limit) {
  if (IsNtClass()) Build(Wide(name), limit);
}

void LongPathW::Build(const wchar_t* name, size_t limit) {
  if (!IsTooLong(name, limit)) return;
  if (IsLiteral(name)) {
    path_ = Join(L"", name);
    return;
  }
  WideText full = FullPathW(name);
  if (!full) return;
  if (IsLiteral(full.get())) {  // a device name such as "CON" anywhere
    path_ = std::move(full);
  } else if (IsUnc(full.get())) {
    path_ = Join(L"\\\\?\\UNC", full.get() + 1);  // "\\server\share" keeps one backslash
  } else {
    path_ = Join(L"\\\\?\\", full.get());
  }
}

}  // namespace win32
}  // namespace plat
