// The last error of the calling code, kept as a Win32 error number.
#include <errno.h>
#include <string.h>

#include "platform/posix/support.h"

namespace plat {

namespace {
uint32_t g_lastError = kErrorSuccess;

uint32_t Win32ErrorFromErrno(int error) {
  switch (error) {
    case 0: return kErrorSuccess;
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:  // Windows refuses to open or delete a folder as a file
      return kErrorAccessDenied;
    case EBADF: return kErrorInvalidHandle;
    case ENOMEM: return kErrorNotEnoughMemory;
    case EIO: return kErrorWriteFault;
    case EBUSY:
    case ETXTBSY:
      return kErrorSharingViolation;
    case EEXIST: return kErrorFileExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kErrorDiskFull;
    case ENAMETOOLONG:
    case EILSEQ:
      return kErrorInvalidName;
    case ENOTEMPTY: return kErrorDirNotEmpty;
    default: return kErrorInvalidParameter;
  }
}
}  // namespace

uint32_t LastError() { return g_lastError; }

void SetLastErrorCode(uint32_t code) { g_lastError = code; }

namespace posix {

void SetErrorFromErrno(int error) { g_lastError = Win32ErrorFromErrno(error); }

void SetErrorFromErrnoForPath(int error, const char* nativePath) {
  if (error != ENOENT) {
    SetErrorFromErrno(error);
    return;
  }
  // The folder part: everything before the last "/" that is followed by a name.
  char folder[kNativePath];
  size_t length = strlen(nativePath);
  while (length > 1 && nativePath[length - 1] == '/') length--;
  while (length > 0 && nativePath[length - 1] != '/') length--;
  while (length > 1 && nativePath[length - 1] == '/') length--;
  if (length == 0 || length >= sizeof(folder)) {
    g_lastError = kErrorFileNotFound;  // a bare name lives in the current folder
    return;
  }
  memcpy(folder, nativePath, length);
  folder[length] = 0;
  struct stat st;
  bool folderExists = stat(folder, &st) == 0 && S_ISDIR(st.st_mode);
  g_lastError = folderExists ? kErrorFileNotFound : kErrorPathNotFound;
}

}  // namespace posix
}  // namespace plat
