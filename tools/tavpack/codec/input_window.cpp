#include "tavpack/codec/input_window.h"

#include <cstring>

namespace tavpack {

void InputWindow::Clear() {
  buffer_.clear();
  start_ = 0;
}

void InputWindow::KeepLast(size_t keep) {
  if (buffer_.size() > keep) Drop(buffer_.size() - keep);
  start_ = 0;
}

void InputWindow::Drop(size_t shift) {
  size_t kept = buffer_.size() - shift;
  if (kept != 0) memmove(buffer_.data(), buffer_.data() + shift, kept);
  buffer_.resize(kept);
  start_ += shift;
}

int64_t InputWindow::Append(InputStream* input, size_t max) {
  size_t want = max < Room() ? max : Room();
  size_t at = buffer_.size();
  // resize within the reserved capacity never moves the buffer, so the
  // pointers the finders hold stay good.
  buffer_.resize(at + want);
  int64_t got = input->Read(buffer_.data() + at, want);
  buffer_.resize(at + (got > 0 ? static_cast<size_t>(got) : 0));
  return got;
}

}  // namespace tavpack
