// The file-entry step of the extraction driver: one file header of the
// archive becomes a folder, an output file, a tested entry, or data passed
// through the decompressor only to keep a solid stream whole.
#pragma once

#include "util/types.h"

class ArchiveFile;
class Extractor;
struct ExtractionSettings;

// The archive's current block is a file header; false ends the archive.
bool ExtractFileEntry(Extractor& extractor, ExtractionSettings& settings, ArchiveFile& archive,
                      size_t headerSize);
