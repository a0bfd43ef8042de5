// Folder searches through FindFirstFile and FindNextFile.
#include <string.h>

#include "platform/win32/support.h"

namespace plat {

namespace {

template <typename FindDataT>
void CopyCommon(const FindDataT& found, FindData* out) {
  out->attributes = found.dwFileAttributes;
  out->creation = win32::FromFileTime(found.ftCreationTime);
  out->access = win32::FromFileTime(found.ftLastAccessTime);
  out->modification = win32::FromFileTime(found.ftLastWriteTime);
  out->size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
}

void CopyA(const WIN32_FIND_DATAA& found, FindData* out) {
  CopyCommon(found, out);
  static_assert(sizeof(found.cFileName) <= sizeof(out->name), "the name buffer holds any name");
  static_assert(sizeof(found.cAlternateFileName) <= sizeof(out->shortName), "and any alias");
  memcpy(out->name, found.cFileName, sizeof(found.cFileName));
  memcpy(out->shortName, found.cAlternateFileName, sizeof(found.cAlternateFileName));
  out->nameWide[0] = 0;
}

// The ANSI form of a wide name, as the ANSI calls give it; a name that does
// not fit or convert is left empty.
void ToAnsi(const wchar_t* name, char* out, int size) {
  if (WideCharToMultiByte(CP_ACP, 0, name, -1, out, size, nullptr, nullptr) == 0) out[0] = 0;
}

void CopyW(const WIN32_FIND_DATAW& found, FindData* out) {
  CopyCommon(found, out);
  static_assert(sizeof(found.cFileName) <= sizeof(out->nameWide), "the name buffer holds any name");
  memcpy(out->nameWide, found.cFileName, sizeof(found.cFileName));
  ToAnsi(found.cAlternateFileName, out->shortName, sizeof(out->shortName));
  out->name[0] = 0;
}

// What the ANSI calls report, from a search made by the wide calls.
void CopyWAsA(const WIN32_FIND_DATAW& found, FindData* out) {
  CopyCommon(found, out);
  ToAnsi(found.cFileName, out->name, sizeof(out->name));
  ToAnsi(found.cAlternateFileName, out->shortName, sizeof(out->shortName));
  out->nameWide[0] = 0;
}

SearchHandle FromFindHandle(HANDLE h) { return reinterpret_cast<SearchHandle>(h); }
HANDLE ToFindHandle(SearchHandle h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

// A mask beyond MAX_PATH searches through the wide call (support.h); its
// handle then serves FindNextFileA as well, which converts the names itself.
SearchHandle FindFirstA(const char* mask, FindData* out) {
  win32::LongPathW path(mask);
  if (path) {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(path.get(), &found);
    if (h != INVALID_HANDLE_VALUE) CopyWAsA(found, out);
    return FromFindHandle(h);
  }
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(mask, &found);
  if (h != INVALID_HANDLE_VALUE) CopyA(found, out);
  return FromFindHandle(h);
}

SearchHandle FindFirstW(const wchar16* mask, FindData* out) {
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(win32::LongPathW(mask).Or(mask), &found);
  if (h != INVALID_HANDLE_VALUE) CopyW(found, out);
  return FromFindHandle(h);
}

bool FindNextA(SearchHandle h, FindData* out) {
  WIN32_FIND_DATAA found;
  if (!FindNextFileA(ToFindHandle(h), &found)) return false;
  CopyA(found, out);
  return true;
}

bool FindNextW(SearchHandle h, FindData* out) {
  WIN32_FIND_DATAW found;
  if (!FindNextFileW(ToFindHandle(h), &found)) return false;
  CopyW(found, out);
  return true;
}

void FindEnd(SearchHandle h) { FindClose(ToFindHandle(h)); }

}  // namespace plat
