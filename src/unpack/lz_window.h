// The 4 MB circular window of the method-29 decoders and its output path:
// bytes are decoded into the window at fillPos and handed on, from writePos,
// only when a flush writes them out.
//
// Owns: the window. Borrows: the UnpackIo that takes the output.
//
// Invariants between steps of a decoder:
// - fillPos and writePos lie in [0, kWindowSize).
// - The bytes from writePos up to fillPos (around the wrap) are decoded and
//   not yet handed on ("pending"); fillPos == writePos means none are. The
//   window is therefore never allowed to fill up completely: a full window
//   would look empty and its whole content would be lost. Each step writes
//   at most kFlushRoom bytes, and the decoder flushes before a step once
//   fewer than kFlushRoom bytes are left before writePos; a copy that would
//   still reach writePos (a step using all of the room, or a longer copy of
//   another decoder) flushes first (CopyMatch).
// - Output per file is limited to destSize bytes of window data; writtenSize
//   counts what the flushes handed on, including what the limit cut off.
#pragma once

#include <cstring>

#include "unpack/filter_queue.h"
#include "unpack/lz_format.h"
#include "unpack/unpack_io.h"
#include "util/types.h"

class LzWindow final : public FilterWindow {
 public:
  // Allocates the window (fatal memory error on failure) and clears it once,
  // so that a match reaching before the start of the data copies zeros and
  // never old heap contents.
  explicit LzWindow(UnpackIo& io);
  ~LzWindow();
  LzWindow(const LzWindow&) = delete;
  LzWindow& operator=(const LzWindow&) = delete;

  // A non-solid start: both positions 0. The content is kept.
  void ResetPositions() { fillPos_ = writePos_ = 0; }
  // Every file: nothing written yet, at most destSize bytes to write.
  void StartFile(int64_t destSize) {
    destSize_ = destSize;
    writtenSize_ = 0;
  }

  // The loop's flush rule: fewer than kFlushRoom bytes before pending data.
  bool NeedsFlush() const {
    return writePos_ != fillPos_ && ((writePos_ - fillPos_) & lz::kWindowMask) < lz::kFlushRoom;
  }
  // The filter queue whose invocations the flush runs (borrowed; null for
  // none).
  void SetFilters(FilterQueue* filters) { filters_ = filters; }
  // Hands on everything pending; writePos = fillPos. The one way decoded
  // bytes leave the window, for every kind of block and for the flush
  // before a copy that would reach writePos. With filter invocations
  // pending, their blocks are handed on filtered, and the flush stops at
  // the start of a block not yet decoded whole.
  void Flush();

  // For the filtered flush: window[start, end) around the wrap, limited by
  // destSize; filtered output, handed on whole; where writing stopped.
  void WriteWindowSpan(uint32_t start, uint32_t end) override;
  void WriteFiltered(const uint8_t* data, uint32_t size) override;
  void SetWritePos(uint32_t position) override { writePos_ = position; }
  // True once the flushes counted more than destSize bytes: the file ends.
  bool PastDestSize() const { return writtenSize_ > destSize_; }

  void PutByte(uint8_t byte) {
    window_[fillPos_] = byte;
    fillPos_ = (fillPos_ + 1) & lz::kWindowMask;
  }
  // Copies length bytes from distance bytes back (any 32-bit distance, taken
  // modulo the window), byte by byte in effect: a distance below the length
  // repeats the last distance bytes, and a distance of 0 or of the window
  // size leaves the bytes as they are. A copy that would reach writePos
  // flushes first; false when that flush ended the file (PastDestSize), and
  // then nothing is copied.
  bool CopyMatch(uint32_t length, uint32_t distance) {
    // Most matches are short (2 to 16 bytes) and from further back than they
    // are long: copied here with two overlapping moves, when neither range
    // reaches the window's end and the copy stays short of writePos.
    const uint32_t dst = fillPos_;
    const uint32_t src = (dst - distance) & lz::kWindowMask;
    if (length - 2 <= kShortCopy - 2 && distance >= kShortCopy &&
        dst + kShortCopy <= lz::kWindowSize && src + kShortCopy <= lz::kWindowSize &&
        ((writePos_ - dst - 1) & lz::kWindowMask) >= length) {
      CopyShort(window_ + dst, window_ + src, length);
      fillPos_ = (dst + length) & lz::kWindowMask;
      return true;
    }
    return CopyMatchAnywhere(length, distance);
  }

  uint32_t FillPos() const override { return fillPos_; }
  uint32_t WritePos() const override { return writePos_; }
  int64_t WrittenSize() const override { return writtenSize_; }
  const uint8_t* Data() const override { return window_; }

 private:
  static constexpr uint32_t kShortCopy = 16;
  // 2 <= length <= 16, ranges apart: each pair of moves covers exactly
  // [0, length), the second overlapping the first.
  static void CopyShort(uint8_t* to, const uint8_t* from, uint32_t length) {
    if (length >= 8) {
      memcpy(to, from, 8);
      memcpy(to + length - 8, from + length - 8, 8);
    } else if (length >= 4) {
      memcpy(to, from, 4);
      memcpy(to + length - 4, from + length - 4, 4);
    } else {
      memcpy(to, from, 2);
      memcpy(to + length - 2, from + length - 2, 2);
    }
  }
  bool CopyMatchAnywhere(uint32_t length, uint32_t distance);
  void CopyWrapping(uint32_t length, uint32_t src);
  void WriteLimited(const uint8_t* data, uint32_t size);

  uint8_t* window_;
  uint32_t fillPos_ = 0;
  uint32_t writePos_ = 0;
  int64_t destSize_ = 0;
  int64_t writtenSize_ = 0;
  UnpackIo& io_;
  FilterQueue* filters_ = nullptr;
};
