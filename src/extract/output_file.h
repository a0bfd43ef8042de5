// Making room for an output file or folder where something of that name may
// exist: the replace question, a new name after Rename, a name held only as
// the short alias of another file, read-only attributes and missing parent
// folders.
#pragma once

#include "util/types.h"

class DiskFile;

// With output: true when the file has been created (opened for writing,
// truncated) under the name pair. Without: true when an existing file of
// that name has been deleted, so that a folder can take its place.
// name (kMaxPath) may be rewritten by Rename, which empties wide (kMaxPath).
// *userSkipped tells that the existing file was kept by choice (the question
// answered No, by the user or by the skip switch, or not shown at all); the
// caller then reports nothing. Cancel ends the process (user break).
bool CreateOutputFile(DiskFile* output, char* name, wchar16* wide, uint32_t dosTime,
                      uint32_t newSize, bool* userSkipped);

// Frees a name that exists only as the short (8.3) alias of a file with
// another long name: that file gets a new alias and keeps its data and long
// name. false when there is no such alias or it could not be moved.
bool FreeShortName(const char* name, const wchar16* wide);
