// Folder searches: a search handle points to an open folder and the pattern
// its entries must match. Entries are read as the search advances, so entries
// deleted meanwhile are simply not reported.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>

#include "platform/posix/support.h"

namespace plat {

namespace {

struct Search {
  DIR* folder;
  wchar16 pattern[kMaxPath];
};

Search* FromHandle(SearchHandle h) {
  if (h == kInvalidSearch || h == 0) {
    SetLastErrorCode(kErrorInvalidHandle);
    return nullptr;
  }
  return reinterpret_cast<Search*>(h);
}

void FillTimes(const struct statx& sx, FindData* out) {
  auto fileTime = [](const struct statx_timestamp& t) {
    struct timespec ts;
    ts.tv_sec = t.tv_sec;
    ts.tv_nsec = t.tv_nsec;
    return posix::FileTimeFromTimespec(ts);
  };
  out->modification = fileTime(sx.stx_mtime);
  out->access = fileTime(sx.stx_atime);
  // File systems without a birth time give the modification time instead.
  out->creation = (sx.stx_mask & STATX_BTIME) != 0 ? fileTime(sx.stx_btime) : out->modification;
}

// The next entry that matches, in the A form (ANSI name) or the W form.
bool NextMatch(Search* search, FindData* out, bool wide) {
  wchar16 name[kMaxPath];
  for (;;) {
    errno = 0;
    struct dirent* entry = readdir(search->folder);
    if (entry == nullptr) {
      if (errno != 0) {
        posix::SetErrorFromErrno(errno);
      } else {
        SetLastErrorCode(kErrorNoMoreFiles);
      }
      return false;
    }
    if (!posix::NameFromNativeW(entry->d_name, name, kMaxPath) ||
        !posix::MatchesSearchPattern(name, search->pattern)) {
      continue;
    }
    // A link that leads nowhere is described by itself.
    struct statx sx;
    int fd = dirfd(search->folder);
    const unsigned kWanted = STATX_BASIC_STATS | STATX_BTIME;
    if (statx(fd, entry->d_name, AT_STATX_SYNC_AS_STAT, kWanted, &sx) != 0 &&
        statx(fd, entry->d_name, AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW, kWanted, &sx) != 0) {
      continue;  // removed since the folder was read
    }
    if (wide) {
      memcpy(out->nameWide, name, sizeof(name));
      out->name[0] = 0;
    } else {
      if (!posix::NameFromNativeA(entry->d_name, out->name, kMaxPath)) continue;
      out->nameWide[0] = 0;
    }
    out->attributes = posix::AttributesFromMode(sx.stx_mode);
    out->size = S_ISDIR(sx.stx_mode) ? 0 : sx.stx_size;
    FillTimes(sx, out);
    out->shortName[0] = 0;  // no 8.3 aliases here
    SetLastErrorCode(kErrorSuccess);
    return true;
  }
}

SearchHandle FindFirstNative(const char* mask, FindData* out, bool wide) {
  // Split into the folder and the pattern after its last separator.
  char folder[posix::kNativePath];
  const char* slash = strrchr(mask, '/');
  const char* pattern = slash != nullptr ? slash + 1 : mask;
  if (slash == nullptr) {
    strcpy(folder, ".");
  } else {
    size_t length = slash == mask ? 1 : static_cast<size_t>(slash - mask);
    memcpy(folder, mask, length);
    folder[length] = 0;
  }
  if (pattern[0] == 0) {
    SetLastErrorCode(kErrorFileNotFound);
    return kInvalidSearch;
  }

  Search* search = static_cast<Search*>(malloc(sizeof(Search)));
  if (search == nullptr) {
    SetLastErrorCode(kErrorNotEnoughMemory);
    return kInvalidSearch;
  }
  if (!posix::NameFromNativeW(pattern, search->pattern, kMaxPath)) {
    free(search);
    return kInvalidSearch;
  }
  search->folder = opendir(folder);
  if (search->folder == nullptr) {
    int error = errno;
    free(search);
    if (error == ENOENT || error == ENOTDIR) {
      SetLastErrorCode(kErrorPathNotFound);
    } else {
      posix::SetErrorFromErrno(error);
    }
    return kInvalidSearch;
  }
  SearchHandle h = reinterpret_cast<SearchHandle>(search);
  if (!NextMatch(search, out, wide)) {
    uint32_t error = LastError() == kErrorNoMoreFiles ? kErrorFileNotFound : LastError();
    FindEnd(h);
    SetLastErrorCode(error);
    return kInvalidSearch;
  }
  return h;
}

}  // namespace

SearchHandle FindFirstA(const char* mask, FindData* out) {
  char native[posix::kNativePath];
  if (!posix::NativeNameA(mask, native, sizeof(native))) return kInvalidSearch;
  return FindFirstNative(native, out, false);
}

SearchHandle FindFirstW(const wchar16* mask, FindData* out) {
  char native[posix::kNativePath];
  if (!posix::NativeNameW(mask, native, sizeof(native))) return kInvalidSearch;
  return FindFirstNative(native, out, true);
}

bool FindNextA(SearchHandle h, FindData* out) {
  Search* search = FromHandle(h);
  return search != nullptr && NextMatch(search, out, false);
}

bool FindNextW(SearchHandle h, FindData* out) {
  Search* search = FromHandle(h);
  return search != nullptr && NextMatch(search, out, true);
}

void FindEnd(SearchHandle h) {
  Search* search = FromHandle(h);
  if (search == nullptr) return;
  closedir(search->folder);
  free(search);
}

}  // namespace plat
