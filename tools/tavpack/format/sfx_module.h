// Checks on the installer module that goes in front of the archive. The
// module finds its archive by looking for the first marker in the first
// bytes of its own file, so the archive has to start within that range and
// the module must not contain the marker bytes itself.
#pragma once

#include "util/types.h"

namespace tavpack {

enum class ModuleProblem {
  kNone,
  kEmpty,
  kTooSmall,        // 1 to 6 bytes: the reader never looks for a marker there
  kTooLarge,        // the archive would start beyond the range searched
  kContainsMarker,  // the reader would take that place for the archive
};

// The largest module after which the archive is still found: the search
// reads kMarkerSearchLimit bytes from offset 7 and needs the whole marker
// inside them.
uint64_t MaxModuleSize();

// size: the whole module; data: its first min(size, MaxModuleSize()) bytes.
// *markerAt receives the offset of a marker found inside the module.
ModuleProblem CheckModule(const uint8_t* data, uint64_t size, uint64_t* markerAt);

}  // namespace tavpack
