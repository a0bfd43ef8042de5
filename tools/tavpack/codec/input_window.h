// The bytes the LZ encoder works on, in one buffer of fixed size: the window
// behind the position being parsed (what matches may point into) and ahead
// of it the input read so far. When the buffer is full, its oldest bytes are
// dropped in whole windows and the rest moved down: memory stays the same
// whatever the size of the input.
//
// Positions are indexes into the buffer. Start() counts the bytes dropped
// since the last Clear or KeepLast, so Start() + index is the position in
// the whole history, which is what a solid archive's limits are counted in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tavpack/streams.h"

namespace tavpack {

class InputWindow {
 public:
  // capacity: the most bytes held at once.
  explicit InputWindow(size_t capacity) { buffer_.reserve(capacity); }

  const uint8_t* Data() const { return buffer_.data(); }
  size_t Size() const { return buffer_.size(); }
  size_t Room() const { return buffer_.capacity() - buffer_.size(); }
  uint64_t Start() const { return start_; }

  void Clear();
  // The last keep bytes (or all, when fewer) become the whole buffer, from
  // position 0.
  void KeepLast(size_t keep);
  // Drops the first shift bytes and moves the rest down.
  void Drop(size_t shift);
  // Appends up to max bytes from input (no more than Room()): the count
  // read, 0 at the input's end, -1 on an error.
  int64_t Append(InputStream* input, size_t max);

 private:
  std::vector<uint8_t> buffer_;
  uint64_t start_ = 0;
};

}  // namespace tavpack
