// Folders, attributes, deletion, renaming and the special folders.
#include "platform/win32/support.h"

namespace plat {

namespace {

// The calls that fill a buffer return the length, or the size needed when it
// does not fit, or 0 on failure.
bool Fits(DWORD result, uint32_t size) { return result != 0 && result < size; }

}  // namespace

// Each call takes a name beyond what the plain call allows in the long form
// (support.h); shorter names keep the plain call, ANSI ones the ANSI call.

bool MakeDirectoryA(const char* name) {
  win32::LongPathW path(name, win32::kPlainFolderLimit);
  return (path ? CreateDirectoryW(path.get(), nullptr) : CreateDirectoryA(name, nullptr)) != FALSE;
}

bool MakeDirectoryW(const wchar16* name) {
  win32::LongPathW path(name, win32::kPlainFolderLimit);
  return CreateDirectoryW(path.Or(name), nullptr) != FALSE;
}

bool RemoveDirectoryPathA(const char* name) {
  win32::LongPathW path(name);
  return (path ? RemoveDirectoryW(path.get()) : RemoveDirectoryA(name)) != FALSE;
}

uint32_t GetAttributesA(const char* name) {
  win32::LongPathW path(name);
  return path ? GetFileAttributesW(path.get()) : GetFileAttributesA(name);
}

uint32_t GetAttributesW(const wchar16* name) {
  return GetFileAttributesW(win32::LongPathW(name).Or(name));
}

bool SetAttributesA(const char* name, uint32_t attributes) {
  win32::LongPathW path(name);
  return (path ? SetFileAttributesW(path.get(), attributes)
               : SetFileAttributesA(name, attributes)) != FALSE;
}

bool SetAttributesW(const wchar16* name, uint32_t attributes) {
  return SetFileAttributesW(win32::LongPathW(name).Or(name), attributes) != FALSE;
}

bool RemoveFileA(const char* name) {
  win32::LongPathW path(name);
  return (path ? DeleteFileW(path.get()) : DeleteFileA(name)) != FALSE;
}

bool RemoveFileW(const wchar16* name) {
  return DeleteFileW(win32::LongPathW(name).Or(name)) != FALSE;
}

bool MovePathA(const char* from, const char* to) {
  if (!win32::LongPathW(from) && !win32::LongPathW(to)) return MoveFileA(from, to) != FALSE;
  // One long name takes both through the wide call.
  win32::LongPathW longFrom(from, win32::kAnyLength);
  win32::LongPathW longTo(to, win32::kAnyLength);
  if (!longFrom || !longTo) return MoveFileA(from, to) != FALSE;  // it reports the failure
  return MoveFileW(longFrom.get(), longTo.get()) != FALSE;
}

bool RemoveAtRestartA(const char* name) {
  win32::LongPathW path(name);
  return (path ? MoveFileExW(path.get(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)
               : MoveFileExA(name, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) != FALSE;
}

bool FullPathA(const char* name, char* out, uint32_t size) {
  if (Fits(GetFullPathNameA(name, size, out, nullptr), size)) return true;
  // GetFullPathNameA refuses names and paths beyond MAX_PATH; the wide call
  // has no such limit.
  if (!win32::IsNtClass()) return false;
  win32::WideText wide = win32::WideFromAnsi(name);
  win32::WideText full = wide ? win32::FullPathW(wide.get()) : win32::WideText();
  return full && WideCharToMultiByte(CP_ACP, 0, full.get(), -1, out, static_cast<int>(size),
                                     nullptr, nullptr) != 0;
}

bool TempFolderA(char* out, uint32_t size) { return Fits(GetTempPathA(size, out), size); }

bool CurrentFolderA(char* out, uint32_t size) {
  return Fits(GetCurrentDirectoryA(size, out), size);
}

bool SetCurrentFolderA(const char* name) { return SetCurrentDirectoryA(name) != FALSE; }

}  // namespace plat
