// Which archive entries an extraction takes: the settings' masks, and never
// an entry whose file-name component carries the reserved prefix.
#pragma once

#include "util/types.h"

struct ExtractionSettings;
struct FileBlock;

// 0 when the entry is not selected; otherwise the 1-based position in
// fileMasks of the first mask that matches its narrow name, and in *exact
// (when given) whether that mask equals the name, case aside. An entry whose
// Unicode name has the reserved prefix is not selected either, whatever its
// narrow name says.
int SelectEntry(const ExtractionSettings& settings, const FileBlock& header, bool* exact);
