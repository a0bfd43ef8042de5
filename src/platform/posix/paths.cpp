// Folders, attributes, deletion, renaming and the special folders.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/posix/support.h"

namespace plat {

namespace posix {

// A file counts as read-only only when none of the owner, group or other write bits is set, so
// 0444 and 0400 are read-only while 0644 is not; a folder never counts, whatever its bits.
bool IsReadOnlyFile(mode_t mode) {
  return !S_ISDIR(mode) && (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Gives exactly one attribute: a folder is only a directory, never also read-only, and any other
// entry is either read-only or normal.
uint32_t AttributesFromMode(mode_t mode) {
  if (S_ISDIR(mode)) return kAttrDirectory;
  return IsReadOnlyFile(mode) ? kAttrReadOnly : kAttrNormal;
}

}  // namespace posix

namespace {

bool MakeNativeDirectory(const char* native) {
  // The umask still trims 0777. An existing entry, folder or file, reports already-exists rather
  // than the file-exists that the errno mapping would give.
  if (mkdir(native, 0777) == 0) return true;
  if (errno == EEXIST) {
    SetLastErrorCode(kErrorAlreadyExists);
  } else {
    posix::SetErrorFromErrnoForPath(errno, native);
  }
  return false;
}

uint32_t NativeAttributes(const char* native) {
  struct stat st;
  // A link that leads nowhere is still an entry of its folder.
  if (stat(native, &st) != 0 && lstat(native, &st) != 0) {
    posix::SetErrorFromErrnoForPath(errno, native);
    return kInvalidAttributes;
  }
  return posix::AttributesFromMode(st.st_mode);
}

bool SetNativeAttributes(const char* native, uint32_t attributes) {
  struct stat st;
  if (stat(native, &st) != 0) {
    posix::SetErrorFromErrnoForPath(errno, native);
    return false;
  }
  // Only the read-only bit of attributes is used; all others are ignored.
  if (S_ISDIR(st.st_mode)) return true;  // folders keep no read-only bit here
  mode_t mode = st.st_mode & 07777;
  if ((attributes & kAttrReadOnly) != 0) {
    // Setting read-only removes all three write bits, so 0664 becomes 0444; clearing it adds back
    // only the owner's, so 0444 becomes 0644.
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  } else if (posix::IsReadOnlyFile(st.st_mode)) {
    mode |= S_IWUSR;
  }
  // chmod runs only when the mode really changes.
  if (mode != (st.st_mode & 07777) && chmod(native, mode) != 0) {
    posix::SetErrorFromErrno(errno);
    return false;
  }
  return true;
}

bool RemoveNativeFile(const char* native) {
  struct stat st;
  // lstat removes a link itself rather than its target, and finds a dangling link too.
  if (lstat(native, &st) != 0) {
    posix::SetErrorFromErrnoForPath(errno, native);
    return false;
  }
  // Folders and read-only files are refused before unlink is tried, so that the rule holds even
  // for a caller whose permissions would let unlink succeed.
  if (S_ISDIR(st.st_mode) || posix::IsReadOnlyFile(st.st_mode)) {
    SetLastErrorCode(kErrorAccessDenied);
    return false;
  }
  if (unlink(native) != 0) {
    posix::SetErrorFromErrno(errno);
    return false;
  }
  return true;
}

// Resolves ".", ".." and repeated separators of an absolute path in place.
// A trailing separator of the input stays.
void NormalizeAbsolute(char* path) {
  size_t length = strlen(path);
  bool trailing = length > 1 && path[length - 1] == '/';
  // Writing never overtakes reading, which lets the result be built in place; memmove is needed
  // because the two ranges can overlap. For example, "/a/./b/../c/" becomes "/a/c/".
  size_t write = 0;  // path[0..write) is the result so far, without a final "/"
  const char* read = path;
  while (*read != 0) {
    while (*read == '/') read++;
    const char* end = read;
    while (*end != 0 && *end != '/') end++;
    size_t part = static_cast<size_t>(end - read);
    if (part == 0 || (part == 1 && read[0] == '.')) {
      // nothing to add
    } else if (part == 2 && read[0] == '.' && read[1] == '.') {
      while (write > 0 && path[write - 1] != '/') write--;
      if (write > 0) write--;  // the root has no parent: ".." stays there
    } else {
      path[write++] = '/';
      memmove(path + write, read, part);
      write += part;
    }
    read = end;
  }
  // A path that reduces to nothing, such as "/..", becomes "/".
  if (write == 0 || trailing) path[write++] = '/';
  path[write] = 0;
}

bool CopyOut(const char* text, char* out, uint32_t size) {
  size_t length = strlen(text);
  // The terminator needs room too, so a length equal to size fails, and size 0 always fails.
  if (length >= size) {
    SetLastErrorCode(kErrorInvalidParameter);
    return false;
  }
  memcpy(out, text, length + 1);
  return true;
}

}  // namespace

bool MakeDirectoryA(const char* name) {
  char native[posix::kNativePath];
  return posix::NativeNameA(name, native, sizeof(native)) && MakeNativeDirectory(native);
}

bool MakeDirectoryW(const wchar16* name) {
  char native[posix::kNativePath];
  return posix::NativeNameW(name, native, sizeof(native)) && MakeNativeDirectory(native);
}

bool RemoveDirectoryPathA(const char* name) {
  char native[posix::kNativePath];
  if (!posix::NativeNameA(name, native, sizeof(native))) return false;
  if (rmdir(native) == 0) return true;
  // POSIX lets rmdir report a non-empty folder as either ENOTEMPTY or EEXIST.
  if (errno == ENOTEMPTY || errno == EEXIST) {
    SetLastErrorCode(kErrorDirNotEmpty);
  } else {
    posix::SetErrorFromErrnoForPath(errno, native);
  }
  return false;
}

uint32_t GetAttributesA(const char* name) {
  char native[posix::kNativePath];
  if (!posix::NativeNameA(name, native, sizeof(native))) return kInvalidAttributes;
  return NativeAttributes(native);
}

uint32_t GetAttributesW(const wchar16* name) {
  char native[posix::kNativePath];
  if (!posix::NativeNameW(name, native, sizeof(native))) return kInvalidAttributes;
  return NativeAttributes(native);
}

bool SetAttributesA(const char* name, uint32_t attributes) {
  char native[posix::kNativePath];
  return posix::NativeNameA(name, native, sizeof(native)) &&
         SetNativeAttributes(native, attributes);
}

bool SetAttributesW(const wchar16* name, uint32_t attributes) {
  char native[posix::kNativePath];
  return posix::NativeNameW(name, native, sizeof(native)) &&
         SetNativeAttributes(native, attributes);
}

bool RemoveFileA(const char* name) {
  char native[posix::kNativePath];
  return posix::NativeNameA(name, native, sizeof(native)) && RemoveNativeFile(native);
}

bool RemoveFileW(const wchar16* name) {
  char native[posix::kNativePath];
  return posix::NativeNameW(name, native, sizeof(native)) && RemoveNativeFile(native);
}

bool MovePathA(const char* from, const char* to) {
  char nativeFrom[posix::kNativePath];
  char nativeTo[posix::kNativePath];
  if (!posix::NativeNameA(from, nativeFrom, sizeof(nativeFrom)) ||
      !posix::NativeNameA(to, nativeTo, sizeof(nativeTo))) {
    return false;
  }
  struct stat st;
  // The source is checked first, so a missing source reports its own path. lstat on the target
  // also counts a dangling link there as existing.
  if (lstat(nativeFrom, &st) != 0) {
    posix::SetErrorFromErrnoForPath(errno, nativeFrom);
    return false;
  }
  // MoveFile never replaces an existing target; rename would.
  if (lstat(nativeTo, &st) == 0) {
    SetLastErrorCode(kErrorAlreadyExists);
    return false;
  }
  if (rename(nativeFrom, nativeTo) != 0) {
    // A rename failure is mapped against the target path, so a missing target folder reports
    // path-not-found.
    posix::SetErrorFromErrnoForPath(errno, nativeTo);
    return false;
  }
  return true;
}

bool RemoveAtRestartA(const char* name) {
  // There is no restart to wait for. Unlinking now has the effect Windows
  // gets at the restart: the name is gone, and whoever still has the file
  // open keeps using it until the last handle closes.
  char native[posix::kNativePath];
  if (!posix::NativeNameA(name, native, sizeof(native))) return false;
  struct stat st;
  if (lstat(native, &st) != 0) {
    posix::SetErrorFromErrnoForPath(errno, native);
    return false;
  }
  // A folder goes through rmdir, so a non-empty folder fails here.
  if ((S_ISDIR(st.st_mode) ? rmdir(native) : unlink(native)) != 0) {
    posix::SetErrorFromErrno(errno);
    return false;
  }
  return true;
}

bool FullPathA(const char* name, char* out, uint32_t size) {
  if (name[0] == 0) {
    SetLastErrorCode(kErrorInvalidName);
    return false;
  }
  char native[posix::kNativePath];
  if (!posix::NativeNameA(name, native, sizeof(native))) return false;
  char full[posix::kNativePath * 2];
  full[0] = 0;
  // getcwd is limited so that the added "/" and a native name shorter than kNativePath always fit.
  // For an absolute name full stays empty, and the "//" that the join produces is folded by
  // NormalizeAbsolute. For example, the folder "/home/u" with "..\x" gives "/home/x".
  if (native[0] != '/' && getcwd(full, sizeof(full) - posix::kNativePath - 1) == nullptr) {
    posix::SetErrorFromErrno(errno);
    return false;
  }
  size_t length = strlen(full);
  full[length] = '/';
  memcpy(full + length + 1, native, strlen(native) + 1);
  NormalizeAbsolute(full);
  char ansi[posix::kNativePath * 2];
  return posix::NameFromNativeA(full, ansi, sizeof(ansi)) && CopyOut(ansi, out, size);
}

bool TempFolderA(char* out, uint32_t size) {
  const char* folder = getenv("TMPDIR");
  if (folder == nullptr || folder[0] == 0) folder = "/tmp";
  char native[posix::kNativePath];
  // The size one below the buffer leaves room for the slash appended below. The folder is never
  // empty here, so native[length - 1] exists. The result always ends in "/".
  if (!CopyOut(folder, native, sizeof(native) - 1)) return false;
  size_t length = strlen(native);
  if (native[length - 1] != '/') memcpy(native + length, "/", 2);
  char ansi[posix::kNativePath];
  return posix::NameFromNativeA(native, ansi, sizeof(ansi)) && CopyOut(ansi, out, size);
}

bool CurrentFolderA(char* out, uint32_t size) {
  char native[posix::kNativePath];
  // Unlike TempFolderA, no separator is appended to the current folder.
  if (getcwd(native, sizeof(native)) == nullptr) {
    posix::SetErrorFromErrno(errno);
    return false;
  }
  char ansi[posix::kNativePath];
  return posix::NameFromNativeA(native, ansi, sizeof(ansi)) && CopyOut(ansi, out, size);
}

bool SetCurrentFolderA(const char* name) {
  char native[posix::kNativePath];
  if (!posix::NativeNameA(name, native, sizeof(native))) return false;
  if (chdir(native) != 0) {
    // A missing folder is reported with its path, so a missing parent gives path-not-found rather
    // than file-not-found.
    posix::SetErrorFromErrnoForPath(errno, native);
    return false;
  }
  return true;
}

}  // namespace plat
