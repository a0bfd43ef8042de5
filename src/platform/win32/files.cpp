// Open files through the kernel's file handles.
#include "platform/win32/support.h"

namespace plat {

FileHandle OpenFileA(const char* name, uint32_t access, uint32_t share, uint32_t disposition,
                     uint32_t flags) {
  win32::LongPathW path(name);  // names beyond MAX_PATH, support.h
  // When the long-path conversion yields nothing, the ANSI name goes to CreateFileA unchanged.
  return win32::FromHandle(
      path ? CreateFileW(path.get(), access, share, nullptr, disposition, flags, nullptr)
           : CreateFileA(name, access, share, nullptr, disposition, flags, nullptr));
}

FileHandle OpenFileW(const wchar16* name, uint32_t access, uint32_t share, uint32_t disposition,
                     uint32_t flags) {
  return win32::FromHandle(CreateFileW(win32::LongPathW(name).Or(name), access, share, nullptr,
                                       disposition, flags, nullptr));
}

bool ReadHandle(FileHandle h, void* buffer, uint32_t size, uint32_t* done) {
  DWORD n = 0;
  BOOL ok = ReadFile(win32::ToHandle(h), buffer, size, &n, nullptr);
  // done is optional and gets the byte count even when ReadFile fails.
  if (done != nullptr) *done = n;
  return ok != FALSE;
}

bool WriteHandle(FileHandle h, const void* buffer, uint32_t size, uint32_t* done) {
  DWORD n = 0;
  BOOL ok = WriteFile(win32::ToHandle(h), buffer, size, &n, nullptr);
  if (done != nullptr) *done = n;
  return ok != FALSE;
}

bool SeekHandle(FileHandle h, int64_t offset, int origin, int64_t* newPosition) {
  // SetFilePointer with the high half, which every Windows has. Its result
  // 0xFFFFFFFF is also a valid low half, so only the error tells a failure.
  LONG high = static_cast<LONG>(offset >> 32);
  // SetFilePointer leaves the last error alone on success, so a stale error plus a low half of
  // 0xFFFFFFFF would read as failure without this reset.
  SetLastError(NO_ERROR);
  // The offset is split into halves, e.g. 0x100000010 gives high 1 and low 0x10, and -1 gives
  // 0xFFFFFFFF in both.
  DWORD low = SetFilePointer(win32::ToHandle(h), static_cast<LONG>(offset & 0xFFFFFFFF), &high,
                             static_cast<DWORD>(origin));
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return false;
  if (newPosition != nullptr) {
    *newPosition =
        static_cast<int64_t>((static_cast<uint64_t>(static_cast<DWORD>(high)) << 32) | low);
  }
  return true;
}

bool TruncateHandle(FileHandle h) { return SetEndOfFile(win32::ToHandle(h)) != FALSE; }

bool CloseFileHandle(FileHandle h) { return CloseHandle(win32::ToHandle(h)) != FALSE; }

uint32_t HandleType(FileHandle h) {
  // Clearing the remote flag makes a file on a network share report as a plain disk file.
  return GetFileType(win32::ToHandle(h)) & ~static_cast<DWORD>(FILE_TYPE_REMOTE);
}

bool SetHandleTimes(FileHandle h, const uint64_t* creation, const uint64_t* access,
                    const uint64_t* modification) {
  FILETIME times[3];
  const uint64_t* wanted[3] = {creation, access, modification};
  // A time left null stays null here, so SetFileTime leaves that time of the file unchanged.
  const FILETIME* pass[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < 3; i++) {
    if (wanted[i] == nullptr) continue;
    times[i] = win32::ToFileTime(*wanted[i]);
    pass[i] = &times[i];
  }
  return SetFileTime(win32::ToHandle(h), pass[0], pass[1], pass[2]) != FALSE;
}

}  // namespace plat
