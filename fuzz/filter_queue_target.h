// One fuzz input for the filter queue and the filter machine: records
// parsed at decode positions the input chooses, over a window of known
// bytes, then the flush that runs what is due. There is no second
// implementation to agree with: a finding is a fault the sanitizers see, a
// hang, or output that leaves the window's bounds. Shared by the libFuzzer
// entry point, the host replay driver and the unit test that replays the
// corpus.
//
// Input layout, repeated until the input ends:
//   byte 0     the record's flags
//   bytes 1-2  bytes decoded since the previous record (little-endian)
//   bytes 3-4  the record's length L (little-endian)
//   then       L record bytes (fewer when the input ends first)
// A record that fails ends the input, as it ends an entry's decoding.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "unpack/filter_queue.h"
#include "unpack/lz_format.h"

namespace fuzz {

class FuzzWindow final : public FilterWindow {
 public:
  FuzzWindow() : data_(lz::kWindowSize) {
    for (size_t i = 0; i < data_.size(); ++i) data_[i] = static_cast<uint8_t>(i * 7 + (i >> 11));
  }
  const uint8_t* Data() const override { return data_.data(); }
  uint32_t FillPos() const override { return fillPos_; }
  uint32_t WritePos() const override { return writePos_; }
  int64_t WrittenSize() const override { return written_; }
  void WriteWindowSpan(uint32_t start, uint32_t end) override {
    written_ += (end - start) & lz::kWindowMask;
  }
  void WriteFiltered(const uint8_t* data, uint32_t size) override {
    // Every byte handed on is read, so that the sanitizers see each one.
    for (uint32_t i = 0; i < size; ++i) checksum_ += data[i];
    written_ += size;
  }
  void SetWritePos(uint32_t position) override { writePos_ = position; }
  // Decoding moves the fill position on; a flush comes before it would
  // reach unwritten data, as in the decoder.
  void Advance(uint32_t bytes, FilterQueue& queue) {
    const uint32_t room = (writePos_ - fillPos_ - 1) & lz::kWindowMask;
    if (writePos_ != fillPos_ && bytes >= room) queue.Flush(*this);
    fillPos_ = (fillPos_ + bytes) & lz::kWindowMask;
  }
  void Reset() {
    fillPos_ = writePos_ = 0;
    written_ = 0;
  }
  uint32_t checksum_ = 0;

 private:
  std::vector<uint8_t> data_;
  uint32_t fillPos_ = 0, writePos_ = 0;
  int64_t written_ = 0;
};

inline void RunFilterQueueInput(const uint8_t* data, size_t size) {
  static FuzzWindow* window = new FuzzWindow();  // 4 MB, built once; never written
  window->Reset();
  FilterQueue queue;
  size_t at = 0;
  while (at + 5 <= size) {
    const uint32_t flags = data[at];
    const uint32_t advance = data[at + 1] | data[at + 2] << 8;
    uint32_t length = data[at + 3] | data[at + 4] << 8;
    at += 5;
    if (length > size - at) length = static_cast<uint32_t>(size - at);
    window->Advance(advance, queue);
    const bool parsed =
        queue.ParseFilterRecord(flags, data + at, length, window->FillPos(), window->WritePos());
    at += length;
    if (!parsed) break;
  }
  window->Advance(0x10000, queue);
  queue.Flush(*window);
}

}  // namespace fuzz
