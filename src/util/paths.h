// Operations on path strings; none touches the file system. Both "\" and "/"
// separate; ":" ends a drive. Buffers hold kMaxPath characters. Operations
// marked "by characters" step over two-byte characters in DBCS mode.
#pragma once

#include "util/types.h"

bool IsPathSeparator(int c);
void AddTrailingBackslash(char* path);
const char* FileNamePart(const char* path);  // by characters
char* FileNamePart(char* path);
const wchar16* FileNamePartW(const wchar16* path);
wchar16* FileNamePartW(wchar16* path);
const char* GetExtension(const char* path);  // the last "." of the name part, or null
char* GetExtension(char* path);
bool HasExtension(const char* path, const char* extension);
bool HasWildcards(const char* path, const wchar16* wide);
void GetFolderPart(const char* path, char* out);
void RemoveNamePart(char* path);
const char* LastCharacter(const char* path);
bool IsDriveLetterPath(const char* path);
void PathRoot(const char* path, char* out);
// Where the part of an archived name that stays below the destination begins;
// copied to out (up to kMaxPath - 1 characters) when out is given, which may
// be name itself.
const char* MakeSafePath(const char* name, char* out);
const wchar16* MakeSafePathW(const wchar16* name, wchar16* out);
bool IsCreatableName(const char* name);
void ReplaceInvalidChars(char* name, bool full);
// With out null (or out == source) the change is made in place.
char* SlashesToBackslashes(char* source, char* out, size_t outSize);
uint32_t GetVersionNumber(char* name, wchar16* wide, bool cut);
