// Shared pieces of the POSIX side of the platform layer; nothing outside
// src/platform/posix includes this.
//
// Names reach the file system as UTF-8 with "/" separators: ANSI names are
// Windows-1252, wide names UTF-16, and both kinds of slash separate.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include "platform/platform.h"

namespace plat {
namespace posix {

// A UTF-16 name needs at most three UTF-8 bytes per unit.
constexpr int kNativePath = kMaxPath * 3 + 1;

// ---- Errors -------------------------------------------------------------------
void SetErrorFromErrno(int error);
// As above, but ENOENT becomes "path not found" when the folder that should
// hold nativePath is missing, as Windows tells the two cases apart.
void SetErrorFromErrnoForPath(int error, const char* nativePath);

// ---- Text and names -------------------------------------------------------------
// Text in the ANSI code page to UTF-8 and back (no separator changes); false,
// with the error set, when out is too small or the conversion fails.
bool AnsiToUtf8(const char* text, char* out, int outSize);
bool Utf8ToAnsi(const char* text, char* out, int outSize);
// File names for the system calls: converted, every "\" turned into "/".
bool NativeNameA(const char* name, char* out, int outSize);
bool NativeNameW(const wchar16* name, char* out, int outSize);
// A name read from the system back into the two forms of the interface.
bool NameFromNativeA(const char* native, char* out, int outSize);
bool NameFromNativeW(const char* native, wchar16* out, int outCapacity);

// ---- Entries ---------------------------------------------------------------------
// The read-only attribute is the absence of every write permission bit.
// Directories never carry it: a folder without write permission could not
// receive the files extracted into it, while a read-only folder on Windows can.
uint32_t AttributesFromMode(mode_t mode);
bool IsReadOnlyFile(mode_t mode);

// ---- Search patterns ---------------------------------------------------------------
// Whether a name matches a search pattern the way FindFirstFile matches: "*"
// and "?" without regard to case, with the DOS rules that let "*.*" take
// names without a dot, "name.*" take "name", and a "?" before a dot or at the
// end take nothing.
bool MatchesSearchPattern(const wchar16* name, const wchar16* pattern);

// ---- Times -----------------------------------------------------------------------
uint64_t FileTimeFromTimespec(const struct timespec& ts);
// false when the file time lies beyond what the system can hold.
bool TimespecFromFileTime(uint64_t fileTime, struct timespec* out);

}  // namespace posix
}  // namespace plat
