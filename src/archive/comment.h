// The archive comment (the installer script) and the payload of sub-blocks.
#pragma once

#include "util/grow_array.h"
#include "util/types.h"

class ArchiveFile;
class DiskFile;

// Reads the comment of an opened archive as narrow text (ANSI code page, no
// terminator) into text; true when at least one byte was read. Every failure
// is silent; a damaged comment only records exit code 3. The file position
// is left as it was.
bool ReadArchiveComment(ArchiveFile& archive, GrowArray<uint8_t>* text);

// Reads the payload of the sub-block whose header was just read: into data
// when output is null, else into the output file; checks its CRC (exit code
// 3 and false on a mismatch, with data emptied).
bool ReadSubBlockPayload(ArchiveFile& archive, GrowArray<uint8_t>* data, DiskFile* output);
