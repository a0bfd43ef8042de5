// The payload of sub-blocks (the comment, and the security descriptors and
// streams that belong to the file extracted last): read through a data
// channel of its own, into memory or into a file.
#pragma once

#include "util/grow_array.h"
#include "util/types.h"

class ArchiveFile;
class DiskFile;

// Reads the payload of the sub-block whose header was just read: into data
// when output is null, else into the output file; checks its CRC (exit code
// 3 and false on a mismatch, with data emptied).
bool ReadSubBlockPayload(ArchiveFile& archive, GrowArray<uint8_t>* data, DiskFile* output);
