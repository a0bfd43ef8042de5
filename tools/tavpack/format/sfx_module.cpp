/*
 * Checks an installer module before it is placed ahead of the archive. Size alone rejects empty,
 * too small and too large modules, then the given bytes are scanned for the archive marker, whose
 * offset is reported.
 */
#include "tavpack/format/sfx_module.h"

#include <algorithm>

#include "archive/block_format.h"

namespace tavpack {

uint64_t MaxModuleSize() { return tav::kMarkerSize + tav::kMarkerSearchLimit - tav::kMarkerSize; }

ModuleProblem CheckModule(const uint8_t* data, uint64_t size, uint64_t* markerAt) {
  *markerAt = 0;
  if (size == 0) return ModuleProblem::kEmpty;
  if (size < tav::kMarkerSize) return ModuleProblem::kTooSmall;
  if (size > MaxModuleSize()) return ModuleProblem::kTooLarge;
  const uint8_t* end = data + size;
  // Only a complete marker counts, and the earliest one sets *markerAt.
  const uint8_t* found = std::search(data, end, tav::kMarker, tav::kMarker + tav::kMarkerSize);
  if (found != end) {
    *markerAt = static_cast<uint64_t>(found - data);
    return ModuleProblem::kContainsMarker;
  }
  return ModuleProblem::kNone;
}

}  // namespace tavpack
