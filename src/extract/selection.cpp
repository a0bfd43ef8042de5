#include "extract/selection.h"

#include "archive/block_format.h"
#include "archive/block_headers.h"
#include "extract/settings.h"
#include "util/compare.h"
#include "util/masks.h"
#include "util/paths.h"

using namespace tav;

namespace {

// The prefix is ASCII, so comparing the wide name unit by unit, ASCII
// letters folded, is the comparison of the narrow one.
bool WideHasReservedPrefix(const wchar16* component) {
  for (size_t i = 0; i < kReservedPrefixLength; ++i) {
    wchar16 c = component[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<wchar16>(c - u'A' + u'a');
    if (c != static_cast<wchar16>(kReservedPrefix[i])) return false;
  }
  return true;
}

}  // namespace

int SelectEntry(const ExtractionSettings& settings, const FileBlock& header, bool* exact) {
  if (exact != nullptr) *exact = false;
  // The two names of an entry need not agree: the one that will be created
  // may be the Unicode one.
  if ((header.start.flags & kFileUnicodeName) && header.nameWide[0] != 0 &&
      WideHasReservedPrefix(FileNamePartW(header.nameWide))) {
    return 0;
  }
  for (size_t i = 0; i < settings.fileMasks.Count(); ++i) {
    const char* mask = settings.fileMasks.Item(i);
    if (!MatchesName(mask, header.name)) continue;
    if (exact != nullptr) *exact = CompareNoCase(mask, header.name) == 0;
    return static_cast<int>(i) + 1;
  }
  return 0;
}
