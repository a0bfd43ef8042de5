/*
 * MemoryInput's reading: each Read copies from the current position, advances it, and returns 0
 * once all bytes are used.
 */
#include "tavpack/streams.h"

#include <cstring>

namespace tavpack {

int64_t MemoryInput::Read(void* buffer, size_t size) {
  size_t n = size_ - at_ < size ? size_ - at_ : size;
  if (n != 0) memcpy(buffer, data_ + at_, n);
  at_ += n;
  return static_cast<int64_t>(n);
}

}  // namespace tavpack
