#include "util/compare.h"

#include <cstring>

#include "platform/platform.h"

namespace {

// The system answers 1, 2 or 3 (0 on failure, which then never counts as equal).
int FromRawResult(int raw) {
  return raw - 2;
}

// Length up to n that never reads past the terminator: the system would
// otherwise take n bytes as they lie, terminator and whatever follows included.
int CountedLength(const char* text, size_t n) {
  const void* end = std::memchr(text, 0, n);
  if (end == nullptr) return static_cast<int>(n);
  return static_cast<int>(static_cast<const char*>(end) - text);
}

}  // namespace

int CompareNoCase(const char* a, const char* b) {
  return FromRawResult(plat::CompareNoCaseRaw(a, -1, b, -1));
}

int CompareNoCaseN(const char* a, const char* b, size_t n) {
  if (n == 0) return 0;
  return FromRawResult(plat::CompareNoCaseRaw(a, CountedLength(a, n), b, CountedLength(b, n)));
}

const char* NullToEmpty(const char* text) {
  return text != nullptr ? text : "";
}
