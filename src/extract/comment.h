// The archive comment: the installer script.
#pragma once

#include "util/grow_array.h"
#include "util/types.h"

class ArchiveFile;

// Reads the comment of an opened archive as narrow text (ANSI code page, no
// terminator) into text; true when at least one byte was read. Every failure
// is silent; a damaged comment only records exit code 3. The file position
// is left as it was.
bool ReadArchiveComment(ArchiveFile& archive, GrowArray<uint8_t>* text);
