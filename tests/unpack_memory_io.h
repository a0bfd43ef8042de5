// An UnpackIo over memory for the decoder tests: packed bytes from a string,
// optionally in small pieces or failing after a given amount; decoded bytes
// collected, with the size of every hand-over.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "unpack/unpack_io.h"

class MemoryUnpackIo : public UnpackIo {
 public:
  explicit MemoryUnpackIo(std::string packed = std::string(), int piece = 0)
      : packed_(std::move(packed)), piece_(piece) {}

  // The next file's packed bytes; the output collected so far stays.
  void SetPacked(std::string packed) {
    packed_ = std::move(packed);
    at_ = 0;
  }
  // ReadPacked fails (-1) once this many bytes were delivered; -1: never.
  void FailAfter(long bytes) { failAfter_ = bytes; }

  int ReadPacked(uint8_t* buffer, int count) override {
    requests.push_back(count);
    if (failAfter_ >= 0 && static_cast<long>(at_) >= failAfter_) return -1;
    size_t n = std::min(static_cast<size_t>(count), packed_.size() - at_);
    if (piece_ > 0) n = std::min(n, static_cast<size_t>(piece_));
    if (failAfter_ >= 0) n = std::min(n, static_cast<size_t>(failAfter_ - static_cast<long>(at_)));
    memcpy(buffer, packed_.data() + at_, n);
    at_ += n;
    return static_cast<int>(n);
  }
  void WriteUnpacked(const uint8_t* data, size_t size) override {
    output.append(reinterpret_cast<const char*>(data), size);
    writes.push_back(size);
  }

  size_t Delivered() const { return at_; }

  std::string output;
  std::vector<size_t> writes;
  std::vector<int> requests;

 private:
  std::string packed_;
  int piece_;
  size_t at_ = 0;
  long failAfter_ = -1;
};
