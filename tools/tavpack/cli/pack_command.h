// One run of tavpack that writes an archive or installer: the inputs listed
// and checked, the output created, the entries sent through ArchiveBuilder
// with a progress line, and the summary printed. On any failure the output
// is removed again.
#pragma once

#include "tavpack/cli/options.h"

namespace tavpack {

bool Pack(const Options& options);

}  // namespace tavpack
