// Folders, attributes, deletion, renaming and the special folders.
#include "platform/win32/support.h"

namespace plat {

namespace {

// The calls that fill a buffer return the length, or the size needed when it
// does not fit, or 0 on failure.
bool Fits(DWORD result, uint32_t size) { return result != 0 && result < size; }

}  // namespace

bool MakeDirectoryA(const char* name) { return CreateDirectoryA(name, nullptr) != FALSE; }

bool MakeDirectoryW(const wchar16* name) {
  return CreateDirectoryW(win32::Wide(name), nullptr) != FALSE;
}

bool RemoveDirectoryPathA(const char* name) { return RemoveDirectoryA(name) != FALSE; }

uint32_t GetAttributesA(const char* name) { return GetFileAttributesA(name); }

uint32_t GetAttributesW(const wchar16* name) { return GetFileAttributesW(win32::Wide(name)); }

bool SetAttributesA(const char* name, uint32_t attributes) {
  return SetFileAttributesA(name, attributes) != FALSE;
}

bool SetAttributesW(const wchar16* name, uint32_t attributes) {
  return SetFileAttributesW(win32::Wide(name), attributes) != FALSE;
}

bool RemoveFileA(const char* name) { return DeleteFileA(name) != FALSE; }

bool RemoveFileW(const wchar16* name) { return DeleteFileW(win32::Wide(name)) != FALSE; }

bool MovePathA(const char* from, const char* to) { return MoveFileA(from, to) != FALSE; }

bool RemoveAtRestartA(const char* name) {
  return MoveFileExA(name, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
}

bool FullPathA(const char* name, char* out, uint32_t size) {
  return Fits(GetFullPathNameA(name, size, out, nullptr), size);
}

bool TempFolderA(char* out, uint32_t size) { return Fits(GetTempPathA(size, out), size); }

bool CurrentFolderA(char* out, uint32_t size) {
  return Fits(GetCurrentDirectoryA(size, out), size);
}

bool SetCurrentFolderA(const char* name) { return SetCurrentDirectoryA(name) != FALSE; }

}  // namespace plat
