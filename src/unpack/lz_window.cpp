#include "unpack/lz_window.h"

#include <cstring>

#include "util/memory.h"

using lz::kWindowMask;
using lz::kWindowSize;

LzWindow::LzWindow(UnpackIo& io)
    : window_(static_cast<uint8_t*>(AllocChecked(kWindowSize))), io_(io) {
  memset(window_, 0, kWindowSize);
}

LzWindow::~LzWindow() { FreeMemory(window_); }

void LzWindow::Flush() {
  if (filters_ != nullptr && filters_->HasPending()) {
    filters_->Flush(*this);
    return;
  }
  WriteWindowSpan(writePos_, fillPos_);
  writePos_ = fillPos_;
}

void LzWindow::WriteFiltered(const uint8_t* data, uint32_t size) {
  // Filtered output is handed on whole, even past destSize.
  if (size != 0) io_.WriteUnpacked(data, size);
  writtenSize_ += size;
}

void LzWindow::WriteWindowSpan(uint32_t start, uint32_t end) {
  if (end < start) {
    WriteLimited(window_ + start, kWindowSize - start);
    WriteLimited(window_, end);
  } else {
    WriteLimited(window_ + start, end - start);
  }
}

void LzWindow::WriteLimited(const uint8_t* data, uint32_t size) {
  if (writtenSize_ >= destSize_) return;
  const int64_t allowed = destSize_ - writtenSize_;
  const size_t take = size < allowed ? size : static_cast<size_t>(allowed);
  if (take != 0) io_.WriteUnpacked(data, take);
  // The full size is counted, so a file that decodes past its size shows it.
  writtenSize_ += size;
}

bool LzWindow::CopyMatchAnywhere(uint32_t length, uint32_t distance) {
  const uint32_t room = (writePos_ - fillPos_) & kWindowMask;
  if (room != 0 && length >= room) {
    Flush();
    if (PastDestSize()) return false;
  }
  const uint32_t dst = fillPos_;
  const uint32_t src = (dst - distance) & kWindowMask;
  if (dst + length > kWindowSize || src + length > kWindowSize) {
    CopyWrapping(length, src);
    return true;
  }
  // Away from the window's edge: no masks. Forward byte-by-byte copying is
  // what memmove does when the source lies ahead of the destination or the
  // ranges do not overlap; only a source a little behind the destination
  // (distance < length) needs care, as it repeats freshly written bytes.
  uint8_t* to = window_ + dst;
  const uint8_t* from = window_ + src;
  if (from >= to || static_cast<uint32_t>(to - from) >= length) {
    if (from != to) memmove(to, from, length);
  } else {
    const uint32_t gap = static_cast<uint32_t>(to - from);
    uint32_t i = 0;
    if (gap == 1) {
      memset(to, *from, length);
      i = length;
    } else if (gap >= 8) {
      // Each 8-byte piece reads only bytes at least 8 behind what it writes,
      // all final already.
      for (; i + 8 <= length; i += 8) memcpy(to + i, from + i, 8);
    }
    for (; i < length; ++i) to[i] = from[i];
  }
  fillPos_ = (dst + length) & kWindowMask;
  return true;
}

void LzWindow::CopyWrapping(uint32_t length, uint32_t src) {
  uint32_t dst = fillPos_;
  for (uint32_t i = 0; i < length; ++i) {
    window_[dst] = window_[src];
    dst = (dst + 1) & kWindowMask;
    src = (src + 1) & kWindowMask;
  }
  fillPos_ = dst;
}
