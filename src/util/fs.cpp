/*
 * Wraps the platform's calls for folders, attributes, file times and directory searches; each call
 * takes a narrow name and an optional UTF-16 name. The wide call is used when the wide name is
 * non-empty and NtMajorVersion is nonzero; otherwise the narrow name goes to the ANSI call. A
 * FileSearch holds its mask in both forms, a search handle and a first flag. InitSearch or SetMask
 * resets it, NextEntry gets each entry through FindStep, and CloseSearch, which the destructor
 * also runs, ends the platform search. Found names are the mask's folder part joined with the
 * found name.
 */
#include "util/fs.h"

#include <string.h>

#include "util/charset.h"
#include "util/nt_version.h"
#include "util/paths.h"

namespace {

bool UseWide(const wchar16* wide) {
  return wide != nullptr && wide[0] != 0 && NtMajorVersion() != 0;
}

// Copies length characters of text, or as many as fit in capacity with the
// terminator.
void CopyCut(char* out, size_t capacity, const char* text, size_t length) {
  // capacity must be at least 1, because capacity - 1 on a size_t of 0 would wrap.
  if (length > capacity - 1) length = capacity - 1;
  memcpy(out, text, length);
  out[length] = 0;
}

void CopyCutW(wchar16* out, size_t capacity, const wchar16* text, size_t length) {
  if (length > capacity - 1) length = capacity - 1;
  memcpy(out, text, length * sizeof(wchar16));
  out[length] = 0;
}

// Accepts only bytes 0x20 to 0x7F; FindStep uses it to drop the wide name when the narrow one
// already carries the same text.
bool IsPlainAscii(const char* text) {
  for (; *text != 0; text++) {
    unsigned char c = static_cast<unsigned char>(*text);
    if (c < 0x20 || c > 0x7F) return false;
  }
  return true;
}

bool IsPlainAsciiW(const wchar16* text) {
  for (; *text != 0; text++) {
    if (*text < 0x20 || *text > 0x7F) return false;
  }
  return true;
}

// The first folderLength characters of mask followed by name, cut to fit.
void JoinFound(char* out, const char* mask, size_t folderLength, const char* name) {
  // folderLength is where the name part of the mask starts. For example, the mask C:\dir\*.txt and
  // the found name a.txt give C:\dir\a.txt; the name is cut to the room left.
  CopyCut(out, kMaxPath, mask, folderLength);
  size_t used = strlen(out);
  CopyCut(out + used, kMaxPath - used, name, strlen(name));
}

void JoinFoundW(wchar16* out, const wchar16* mask, size_t folderLength, const wchar16* name) {
  CopyCutW(out, kMaxPath, mask, folderLength);
  size_t used = WideLength(out);
  CopyCutW(out + used, kMaxPath - used, name, WideLength(name));
}

// The short name may fill its field with no terminator, so its length is bounded by the field
// size. The DOS time comes from the modified record, so FileTimeToRecord must run before
// RecordToDosTime.
void FillFromFindData(const plat::FindData& data, FoundEntry* out) {
  out->size = static_cast<int64_t>(data.size);
  out->attributes = data.attributes;
  out->isDirectory = IsDirectoryAttributes(data.attributes);
  CopyCut(out->shortName, sizeof(out->shortName), data.shortName,
          strnlen(data.shortName, sizeof(data.shortName)));
  out->rawCreation = data.creation;
  out->rawAccess = data.access;
  out->rawModification = data.modification;
  FileTimeToRecord(&out->modified, data.modification);
  FileTimeToRecord(&out->created, data.creation);
  FileTimeToRecord(&out->accessed, data.access);
  out->dosTime = RecordToDosTime(out->modified);
}

// No more files is a normal end. File or path not found is a normal end only on the first step,
// where a mask can match nothing. Any other error, or not-found on a later step, marks a search
// error.
bool EndsInSearchError(uint32_t error, bool starting) {
  if (error == plat::kErrorNoMoreFiles) return false;
  return !(starting && (error == plat::kErrorFileNotFound || error == plat::kErrorPathNotFound));
}

// One step of a search: the first entry when there is no handle yet, else the
// next one. Returns the handle, or kInvalidSearch when no entry was found.
plat::SearchHandle FindStep(plat::SearchHandle h, const char* mask, const wchar16* maskWide,
                            FoundEntry* out) {
  plat::FindData data;
  bool starting = h == plat::kInvalidSearch;
  // The wide branch builds a missing wide mask from the narrow one, and the narrow branch builds a
  // missing narrow mask from the wide one; a failed conversion leaves an empty mask.
  if (NtMajorVersion() != 0) {
    wchar16 converted[kMaxPath];
    const wchar16* wideMask = maskWide;
    if (wideMask == nullptr || wideMask[0] == 0) {
      if (!AnsiToWide(mask, converted, kMaxPath)) converted[0] = 0;
      wideMask = converted;
    }
    // h is assigned inside the condition so that a new search's handle is the one FindStep
    // returns.
    bool found = starting ? (h = plat::FindFirstW(wideMask, &data)) != plat::kInvalidSearch
                          : plat::FindNextW(h, &data);
    if (!found) {
      if (EndsInSearchError(plat::LastError(), starting)) out->searchError = true;
      return plat::kInvalidSearch;
    }
    // Builds the wide full name first and converts the narrow name from it, leaving it empty if
    // that fails. The wide name is then cleared when it is plain ASCII, so callers see nameWide
    // only when it differs from name.
    JoinFoundW(out->nameWide, wideMask, FileNamePartW(wideMask) - wideMask, data.nameWide);
    if (!WideToAnsi(out->nameWide, out->name, kMaxPath)) out->name[0] = 0;
    if (IsPlainAsciiW(out->nameWide)) out->nameWide[0] = 0;
  } else {
    char converted[kMaxPath];
    const char* ansiMask = mask;
    if (ansiMask[0] == 0 && maskWide != nullptr) {
      if (!WideToAnsi(maskWide, converted, kMaxPath)) converted[0] = 0;
      ansiMask = converted;
    }
    bool found = starting ? (h = plat::FindFirstA(ansiMask, &data)) != plat::kInvalidSearch
                          : plat::FindNextA(h, &data);
    if (!found) {
      if (EndsInSearchError(plat::LastError(), starting)) out->searchError = true;
      return plat::kInvalidSearch;
    }
    JoinFound(out->name, ansiMask, FileNamePart(ansiMask) - ansiMask, data.name);
    // The wide name is kept only when the narrow name has characters outside plain ASCII and
    // converts.
    if (IsPlainAscii(out->name) || !AnsiToWide(out->name, out->nameWide, kMaxPath)) {
      out->nameWide[0] = 0;
    }
  }
  FillFromFindData(data, out);
  return h;
}

}  // namespace

// ---- Folders, attributes, names ------------------------------------------------------

int CreateDir(const char* name, const wchar16* wide, uint32_t attributes) {
  // Returns 0 on success, after applying the attributes; 2 when the error is file or path not
  // found, as for a missing parent folder; and 1 for any other failure.
  bool created = UseWide(wide) ? plat::MakeDirectoryW(wide) : plat::MakeDirectoryA(name);
  if (created) {
    SetPathAttributes(name, wide, attributes);
    return 0;
  }
  uint32_t error = plat::LastError();
  return (error == plat::kErrorFileNotFound || error == plat::kErrorPathNotFound) ? 2 : 1;
}

// Creates the folder for every prefix that ends at a backslash, outermost first, and ignores any
// failure, such as a folder that already exists. Example: C:\a\b with lastIsFile false creates C:,
// then C:\a, then C:\a\b. When the narrow name is shorter than the wide one, character positions
// differ, so each narrow prefix is converted from the wide prefix instead of being cut at the same
// index.
void MakeFolders(const char* name, const wchar16* wide, bool lastIsFile) {
  bool endsWithSeparator;
  if (UseWide(wide)) {
    size_t wideLength = WideLength(wide);
    bool ansiShorter = strlen(name) < wideLength;
    wchar16 widePrefix[kMaxPath];
    char ansiPrefix[kMaxPath];
    for (size_t i = 0; i < kMaxPath && wide[i] != 0; i++) {
      if (wide[i] != '\\') continue;
      CopyCutW(widePrefix, kMaxPath, wide, i);
      if (ansiShorter) {
        if (!WideToAnsi(widePrefix, ansiPrefix, kMaxPath)) ansiPrefix[0] = 0;
      } else {
        CopyCut(ansiPrefix, kMaxPath, name, i);
      }
      CreateDir(ansiPrefix, widePrefix, 0);
    }
    endsWithSeparator = wideLength > 0 && IsPathSeparator(wide[wideLength - 1]);
  } else {
    char prefix[kMaxPath];
    int positions = 0;
    // NextChar steps over double-byte characters so that a trail byte equal to a backslash is not
    // taken as a separator; positions caps the walk at kMaxPath characters.
    for (const char* p = name; *p != 0 && positions < kMaxPath; p = NextChar(p), positions++) {
      if (*p != '\\') continue;
      CopyCut(prefix, kMaxPath, name, static_cast<size_t>(p - name));
      CreateDir(prefix, nullptr, 0);
    }
    endsWithSeparator = name[0] != 0 && IsPathSeparator(*LastCharacter(name));
  }
  if (!lastIsFile && !endsWithSeparator) CreateDir(name, wide, 0);
}

void SetPathTimes(const char* name, const TimeRecord* modification, const TimeRecord* creation,
                  const TimeRecord* access) {
  // Does nothing when NtMajorVersion is 0. Only times whose records have a nonzero year and
  // convert are passed on; the others are passed as null.
  if (NtMajorVersion() == 0) return;
  const TimeRecord* records[3] = {creation, access, modification};
  uint64_t times[3];
  const uint64_t* use[3] = {nullptr, nullptr, nullptr};
  bool any = false;
  for (int i = 0; i < 3; i++) {
    // A record that is no valid date leaves its time alone.
    if (records[i] != nullptr && records[i]->year != 0 &&
        RecordToFileTime(*records[i], &times[i])) {
      use[i] = &times[i];
      any = true;
    }
  }
  if (!any) return;

  // A read-only path has its attributes cleared for the write and its original attributes put back
  // afterwards.
  uint32_t attributes = GetPathAttributes(name, nullptr);
  bool cleared = attributes != plat::kInvalidAttributes && (attributes & plat::kAttrReadOnly) != 0;
  if (cleared) ClearPathAttributes(name, nullptr);
  // Backup semantics let folders open as well.
  plat::FileHandle h =
      plat::OpenFileA(name, plat::kGenericWrite, plat::kShareRead | plat::kShareWrite,
                      plat::kOpenExisting, plat::kFlagBackupSemantics);
  if (h != plat::kInvalidHandle) {
    plat::SetHandleTimes(h, use[0], use[1], use[2]);
    plat::CloseFileHandle(h);
  }
  // Given back even when the file would not open: it must not stay writable.
  if (cleared) SetPathAttributes(name, nullptr, attributes);
}

bool FileExists(const char* name, const wchar16* wide) {
  return GetPathAttributes(name, wide) != plat::kInvalidAttributes;
}

uint32_t GetPathAttributes(const char* name, const wchar16* wide) {
  return UseWide(wide) ? plat::GetAttributesW(wide) : plat::GetAttributesA(name);
}

bool IsDirectoryAttributes(uint32_t attributes) {
  return attributes != plat::kInvalidAttributes && (attributes & plat::kAttrDirectory) != 0;
}

bool SetPathAttributes(const char* name, const wchar16* wide, uint32_t attributes) {
  return UseWide(wide) ? plat::SetAttributesW(wide, attributes)
                       : plat::SetAttributesA(name, attributes);
}

void ClearPathAttributes(const char* name, const wchar16* wide) {
  SetPathAttributes(name, wide, 0);
}

bool DeletePath(const char* name, const wchar16* wide) {
  return UseWide(wide) ? plat::RemoveFileW(wide) : plat::RemoveFileA(name);
}

// Resolves into full first, so out may be the same buffer as name; if the platform fails, name is
// copied only when out is a different buffer.
void GetFullPath(const char* name, char* out) {
  char full[kMaxPath];
  if (plat::FullPathA(name, full, sizeof(full))) {
    memcpy(out, full, strlen(full) + 1);
  } else if (out != name) {
    CopyCut(out, kMaxPath, name, strlen(name));
  }
}

// ---- Search ---------------------------------------------------------------------------

FileSearch::~FileSearch() { CloseSearch(this); }

// Closes any open search first, so that a FileSearch can be reused.
void InitSearch(FileSearch* search) {
  CloseSearch(search);
  search->mask[0] = 0;
  search->maskWide[0] = 0;
  search->first = true;
}

void SetMask(FileSearch* search, const char* mask, const wchar16* wide) {
  CloseSearch(search);  // a search under the old mask would be left open
  // Without a wide mask, the wide form is converted from the narrow mask, or left empty if that
  // fails.
  CopyCut(search->mask, kMaxPath, mask, strlen(mask));
  if (wide != nullptr && wide[0] != 0) {
    CopyCutW(search->maskWide, kMaxPath, wide, WideLength(wide));
  } else if (!AnsiToWide(search->mask, search->maskWide, kMaxPath)) {
    search->maskWide[0] = 0;
  }
  search->first = true;
}

bool NextEntry(FileSearch* search, FoundEntry* out) {
  // Reset on each call; FindStep sets it only for errors that EndsInSearchError does not treat as
  // a normal end.
  out->searchError = false;
  if (search->mask[0] == 0) return false;
  // Loops again only to skip the . and .. entries, which are compared on the name part of the
  // joined full name.
  for (;;) {
    if (search->first) {
      search->handle = FindStep(plat::kInvalidSearch, search->mask, search->maskWide, out);
      if (search->handle == plat::kInvalidSearch) return false;
    } else if (search->handle == plat::kInvalidSearch ||
               FindStep(search->handle, search->mask, search->maskWide, out) ==
                   plat::kInvalidSearch) {
      return false;
    }
    search->first = false;
    const char* found = FileNamePart(out->name);
    if (strcmp(found, ".") != 0 && strcmp(found, "..") != 0) return true;
  }
}

void CloseSearch(FileSearch* search) {
  if (search->handle != plat::kInvalidSearch) plat::FindEnd(search->handle);
  search->handle = plat::kInvalidSearch;
}

// Looks up one exact name with a single search step and ends the search at once; names with
// wildcards return false without any search. A null narrow name is passed as empty, so the wide
// name is used directly or converted.
bool FindOne(const char* name, const wchar16* wide, FoundEntry* out) {
  if (HasWildcards(name, wide)) return false;
  out->searchError = false;
  plat::SearchHandle h = FindStep(plat::kInvalidSearch, name != nullptr ? name : "", wide, out);
  if (h == plat::kInvalidSearch) return false;
  plat::FindEnd(h);
  return true;
}
