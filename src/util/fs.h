// File system helpers by name: folders with all their parents, attributes and
// times, existence, full paths, deletion and folder searches.
//
// Name pairs: an ANSI name and an optional UTF-16 name. The wide system call
// is used only on NT-class systems (NtMajorVersion() != 0) and only when the
// wide name is given and not empty; otherwise the ANSI call with the ANSI
// name. None of these helpers reports anything: callers decide.
#pragma once

#include "platform/platform.h"
#include "util/time_record.h"
#include "util/types.h"

// ---- Folders, attributes, names ------------------------------------------------------
// 0 created (and given the attributes), 2 when a folder on the way is missing
// (file or path not found), 1 for any other failure.
int CreateDir(const char* name, const wchar16* wide, uint32_t attributes);
// Creates every folder of the path, walking it by backslashes only; with
// lastIsFile false the whole path is a folder too. Failures are ignored.
void MakeFolders(const char* name, const wchar16* wide, bool lastIsFile);
// Sets the times given (each may be null; a year of 0 means "no time") on
// NT-class systems, through a read-only attribute when there is one.
void SetPathTimes(const char* name, const TimeRecord* modification, const TimeRecord* creation,
                  const TimeRecord* access);
bool FileExists(const char* name, const wchar16* wide);
// plat::kInvalidAttributes when the name does not exist.
uint32_t GetPathAttributes(const char* name, const wchar16* wide);
bool IsDirectoryAttributes(uint32_t attributes);
bool SetPathAttributes(const char* name, const wchar16* wide, uint32_t attributes);
void ClearPathAttributes(const char* name, const wchar16* wide);
bool DeletePath(const char* name, const wchar16* wide);
// The full path of name into out (kMaxPath bytes); name itself when the system
// cannot give one. out may be name.
void GetFullPath(const char* name, char* out);

// ---- Search ---------------------------------------------------------------------------
struct FoundEntry {
  char name[kMaxPath];         // the mask's folder part followed by the found name
  wchar16 nameWide[kMaxPath];  // the same; empty when the name is plain ASCII
  int64_t size;
  uint32_t attributes;
  uint32_t dosTime;  // the modification time
  bool isDirectory;
  TimeRecord modified, created, accessed;  // local time
  char shortName[14];                      // the 8.3 alias in ANSI; empty when none
  uint64_t rawCreation, rawAccess, rawModification;  // UTC, as found
  bool searchError;  // the search ended for another reason than "nothing found"
};

// A search over the entries that match a mask ("folder\pattern" with "*" and
// "?"). A fresh record is ready for SetMask; the destructor closes the search.
struct FileSearch {
  char mask[kMaxPath] = {};
  wchar16 maskWide[kMaxPath] = {};  // set by SetMask
  bool first = true;                // no entry found yet
  plat::SearchHandle handle = plat::kInvalidSearch;

  FileSearch() = default;
  FileSearch(const FileSearch&) = delete;
  FileSearch& operator=(const FileSearch&) = delete;
  ~FileSearch();
};

void InitSearch(FileSearch* search);
// Starts over with a new mask. The wide mask is the one given when it is not
// empty, else the ANSI mask in UTF-16; both masks always describe the same
// search, however often the record is reused.
void SetMask(FileSearch* search, const char* mask, const wchar16* wide = nullptr);
// The next entry, never "." or "..".
bool NextEntry(FileSearch* search, FoundEntry* out);
void CloseSearch(FileSearch* search);

// Information about one entry named without wildcards (a name with "*" or "?"
// gives false at once).
bool FindOne(const char* name, const wchar16* wide, FoundEntry* out);
