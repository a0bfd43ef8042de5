// The shell's services: deleting trees, special folders and shell links.
//
// Special folders exist only when the environment variable
// TAV_SPECIAL_FOLDERS names a folder: each identifier then has the
// sub-folder named by its number there (made on first use). A shell link is
// a small text file of "key=value" lines (target, arguments, description,
// icon, workingFolder; those not set are left out). Nobody watches folders,
// so a change notification does nothing.
#include <errno.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/posix/support.h"

namespace plat {

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  return remove(path) == 0 ? 0 : errno;
}

}  // namespace

bool DeleteTree(const char* name) {
  char native[posix::kNativePath];
  if (!posix::NativeNameA(name, native, sizeof(native))) return false;
  struct stat st;
  if (lstat(native, &st) != 0) {
    posix::SetErrorFromErrnoForPath(errno, native);
    return false;
  }
  int error = S_ISDIR(st.st_mode) ? nftw(native, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS)
                                  : (remove(native) == 0 ? 0 : errno);
  if (error != 0) {
    posix::SetErrorFromErrno(error > 0 ? error : errno);
    return false;
  }
  return true;
}

bool SpecialFolder(int csidl, char* out, uint32_t size) {
  const char* base = getenv("TAV_SPECIAL_FOLDERS");
  if (base == nullptr || base[0] == 0) {
    SetLastErrorCode(kErrorFileNotFound);
    return false;
  }
  char native[posix::kNativePath];
  int length = snprintf(native, sizeof(native), "%s/%d", base, csidl);
  if (length < 0 || length >= static_cast<int>(sizeof(native))) {
    SetLastErrorCode(kErrorInvalidParameter);
    return false;
  }
  if (mkdir(native, 0777) != 0 && errno != EEXIST) {
    posix::SetErrorFromErrnoForPath(errno, native);
    return false;
  }
  char ansi[posix::kNativePath];
  if (!posix::NameFromNativeA(native, ansi, sizeof(ansi))) return false;
  if (strlen(ansi) >= size) {
    SetLastErrorCode(kErrorInvalidParameter);
    return false;
  }
  memcpy(out, ansi, strlen(ansi) + 1);
  return true;
}

bool CreateShellLink(const char* target, const char* link, const char* description,
                     const char* arguments, const char* icon, const char* workingFolder) {
  char native[posix::kNativePath];
  if (!posix::NativeNameA(link, native, sizeof(native))) return false;
  FILE* out = fopen(native, "wb");
  if (out == nullptr) {
    posix::SetErrorFromErrnoForPath(errno, native);
    return false;
  }
  const struct {
    const char* key;
    const char* value;
  } lines[] = {{"target", target},
               {"arguments", arguments},
               {"description", description},
               {"icon", icon},
               {"workingFolder", workingFolder}};
  bool ok = true;
  for (const auto& line : lines) {
    if (line.value != nullptr) ok = fprintf(out, "%s=%s\n", line.key, line.value) >= 0 && ok;
  }
  ok = fclose(out) == 0 && ok;
  if (!ok) SetLastErrorCode(kErrorWriteFault);
  return ok;
}

void NotifyFolderChanged(const char*) {}

}  // namespace plat
