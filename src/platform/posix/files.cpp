// Open files: a handle is the file descriptor.
//
// Windows rules kept here that POSIX does not have by itself (and that root
// would bypass): a read-only file cannot be opened for writing or replaced,
// and a folder opens only with backup semantics, for its times.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include "platform/posix/support.h"

namespace plat {

namespace {

// The CreateFile dispositions beyond the two the callers name.
constexpr uint32_t kCreateNew = 1;
constexpr uint32_t kOpenAlways = 4;
constexpr uint32_t kTruncateExisting = 5;

// Keeps the old value of a time: a null pointer, 0, or all bits set.
constexpr uint64_t kKeepTime = ~0ull;

bool ToDescriptor(FileHandle h, int* fd) {
  if (h < 0 || h > INT_MAX) {
    SetLastErrorCode(kErrorInvalidHandle);
    return false;
  }
  *fd = static_cast<int>(h);
  return true;
}

FileHandle OpenNative(const char* native, uint32_t access, uint32_t disposition, uint32_t flags) {
  int openFlags = O_CLOEXEC;
  switch (disposition) {
    case kCreateNew: openFlags |= O_CREAT | O_EXCL; break;
    case kCreateAlways: openFlags |= O_CREAT | O_TRUNC; break;
    case kOpenExisting: break;
    case kOpenAlways: openFlags |= O_CREAT; break;
    case kTruncateExisting: openFlags |= O_TRUNC; break;
    default: SetLastErrorCode(kErrorInvalidParameter); return kInvalidHandle;
  }
  bool wantRead = (access & kGenericRead) != 0;
  bool wantWrite = (access & kGenericWrite) != 0;

  struct stat st;
  bool exists = stat(native, &st) == 0;
  if (exists && disposition == kCreateNew) {
    SetLastErrorCode(kErrorFileExists);
    return kInvalidHandle;
  }
  if (exists && S_ISDIR(st.st_mode)) {
    bool forTimes = (flags & kFlagBackupSemantics) != 0 &&
                    (disposition == kOpenExisting || disposition == kOpenAlways);
    if (!forTimes) {
      SetLastErrorCode(kErrorAccessDenied);
      return kInvalidHandle;
    }
    int fd = open(native, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      posix::SetErrorFromErrno(errno);
      return kInvalidHandle;
    }
    SetLastErrorCode(disposition == kOpenAlways ? kErrorAlreadyExists : kErrorSuccess);
    return fd;
  }
  if (exists && posix::IsReadOnlyFile(st.st_mode) && (wantWrite || (openFlags & O_TRUNC) != 0)) {
    SetLastErrorCode(kErrorAccessDenied);
    return kInvalidHandle;
  }

  openFlags |= wantWrite ? (wantRead ? O_RDWR : O_WRONLY) : O_RDONLY;
  int fd;
  do {
    fd = open(native, openFlags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    posix::SetErrorFromErrnoForPath(errno, native);
    return kInvalidHandle;
  }
  bool reportsExisting = disposition == kCreateAlways || disposition == kOpenAlways;
  SetLastErrorCode(reportsExisting && exists ? kErrorAlreadyExists : kErrorSuccess);
  return fd;
}

}  // namespace

FileHandle OpenFileA(const char* name, uint32_t access, uint32_t /*share*/, uint32_t disposition,
                     uint32_t flags) {
  char native[posix::kNativePath];
  if (!posix::NativeNameA(name, native, sizeof(native))) return kInvalidHandle;
  return OpenNative(native, access, disposition, flags);
}

FileHandle OpenFileW(const wchar16* name, uint32_t access, uint32_t /*share*/,
                     uint32_t disposition, uint32_t flags) {
  char native[posix::kNativePath];
  if (!posix::NativeNameW(name, native, sizeof(native))) return kInvalidHandle;
  return OpenNative(native, access, disposition, flags);
}

bool ReadHandle(FileHandle h, void* buffer, uint32_t size, uint32_t* done) {
  if (done != nullptr) *done = 0;
  int fd;
  if (!ToDescriptor(h, &fd)) return false;
  // A regular file gives everything up to its end in one call; a pipe or a
  // terminal gives what is there, as ReadFile does.
  ssize_t n;
  do {
    n = read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    posix::SetErrorFromErrno(errno);
    return false;
  }
  if (done != nullptr) *done = static_cast<uint32_t>(n);
  return true;
}

bool WriteHandle(FileHandle h, const void* buffer, uint32_t size, uint32_t* done) {
  if (done != nullptr) *done = 0;
  int fd;
  if (!ToDescriptor(h, &fd)) return false;
  const char* data = static_cast<const char*>(buffer);
  uint32_t written = 0;
  while (written < size) {
    ssize_t n = write(fd, data + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A short write followed by a failure is how a full disk shows.
      posix::SetErrorFromErrno(n < 0 ? errno : ENOSPC);
      if (done != nullptr) *done = written;
      return false;
    }
    written += static_cast<uint32_t>(n);
  }
  if (done != nullptr) *done = written;
  return true;
}

bool SeekHandle(FileHandle h, int64_t offset, int origin, int64_t* newPosition) {
  int fd;
  if (!ToDescriptor(h, &fd)) return false;
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin < 0 || origin > 2) {
    SetLastErrorCode(kErrorInvalidParameter);
    return false;
  }
  off_t position = lseek(fd, static_cast<off_t>(offset), kWhence[origin]);
  if (position < 0) {
    posix::SetErrorFromErrno(errno);
    return false;
  }
  if (newPosition != nullptr) *newPosition = position;
  return true;
}

bool TruncateHandle(FileHandle h) {
  int fd;
  if (!ToDescriptor(h, &fd)) return false;
  off_t position = lseek(fd, 0, SEEK_CUR);
  if (position < 0 || ftruncate(fd, position) != 0) {
    posix::SetErrorFromErrno(errno);
    return false;
  }
  return true;
}

bool CloseFileHandle(FileHandle h) {
  int fd;
  if (!ToDescriptor(h, &fd)) return false;
  // On Linux the descriptor is gone even when close reports EINTR.
  if (close(fd) != 0 && errno != EINTR) {
    posix::SetErrorFromErrno(errno);
    return false;
  }
  return true;
}

uint32_t HandleType(FileHandle h) {
  int fd;
  struct stat st;
  if (!ToDescriptor(h, &fd)) return kFileTypeUnknown;
  if (fstat(fd, &st) != 0) {
    posix::SetErrorFromErrno(errno);
    return kFileTypeUnknown;
  }
  if (S_ISCHR(st.st_mode)) return kFileTypeChar;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return kFileTypePipe;
  return kFileTypeDisk;
}

bool SetHandleTimes(FileHandle h, const uint64_t* /*creation: Linux cannot set it*/,
                    const uint64_t* access, const uint64_t* modification) {
  int fd;
  if (!ToDescriptor(h, &fd)) return false;
  struct timespec times[2];
  const uint64_t* wanted[2] = {access, modification};
  for (int i = 0; i < 2; i++) {
    bool keep = wanted[i] == nullptr || *wanted[i] == 0 || *wanted[i] == kKeepTime;
    if (keep) {
      times[i].tv_sec = 0;
      times[i].tv_nsec = UTIME_OMIT;
    } else if (!posix::TimespecFromFileTime(*wanted[i], &times[i])) {
      SetLastErrorCode(kErrorInvalidParameter);
      return false;
    }
  }
  if (futimens(fd, times) != 0) {
    posix::SetErrorFromErrno(errno);
    return false;
  }
  return true;
}

}  // namespace plat
