// A byte source over a string, for the header reader; it can deliver its
// bytes in small pieces to exercise short reads.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "archive/header_reader.h"

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string bytes, size_t piece = 0) : bytes_(std::move(bytes)), piece_(piece) {}
  int ReadBytes(void* buffer, uint32_t size) override {
    size_t n = std::min<size_t>(size, bytes_.size() - at_);
    if (piece_ != 0) n = std::min(n, piece_);
    memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    ++reads;
    return static_cast<int>(n);
  }
  size_t Position() const { return at_; }
  int reads = 0;

 private:
  std::string bytes_;
  size_t piece_;
  size_t at_ = 0;
};
