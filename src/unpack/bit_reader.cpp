#include "unpack/bit_reader.h"

#include "util/memory.h"

BitReader::~BitReader() { FreeMemory(buffer_); }

void BitReader::AttachSource(UnpackIo* source) {
  // Not cleared: bytes past the valid data are never read.
  if (buffer_ == nullptr) buffer_ = static_cast<uint8_t*>(AllocChecked(kBufferSize));
  source_ = source;
  cur_.data = buffer_;
  Reset();
}

void BitReader::AttachMemory(const uint8_t* data, int size) {
  source_ = nullptr;
  cur_.data = data;
  cur_.dataEnd = size > 0 ? size : 0;
  Reset();
}

void BitReader::Reset() {
  cur_.bits = 0;
  cur_.count = 0;
  cur_.next = 0;
  if (source_ != nullptr || cur_.data == nullptr) {
    cur_.dataEnd = 0;
    refillBorder_ = 0;
  } else {
    refillBorder_ = cur_.dataEnd - kRefillMargin;
  }
}

void BitReader::Seek(int position, int bitOffset) {
  cur_.next = position;
  cur_.bits = 0;
  cur_.count = 0;
  cur_.TopUp();
  cur_.DropHeld(bitOffset);
}

bool BitReader::Refill() {
  int position = Position();
  const int bitOffset = BitOffset();
  const int remaining = cur_.dataEnd - position;
  if (remaining < 0) return false;
  bool ok = true;
  if (source_ != nullptr) {
    if (position > kMoveThreshold) {
      memmove(buffer_, buffer_ + position, static_cast<size_t>(remaining));
      cur_.dataEnd = remaining;
      position = 0;
    }
    const int room = (kBufferSize - cur_.dataEnd) / kReadGranule * kReadGranule;
    if (room > 0) {
      int got = source_->ReadPacked(buffer_ + cur_.dataEnd, room);
      // A source that claims more than it was asked for has failed: its
      // count cannot be trusted.
      if (got > room || got < -1) got = -1;
      if (got > 0) cur_.dataEnd += got;
      ok = got != -1;
    }
  }
  refillBorder_ = cur_.dataEnd - kRefillMargin;
  // The accumulator may hold zeros read past the old end where new bytes now
  // stand, and the bytes may have moved: load it again.
  Seek(position, bitOffset);
  return ok;
}

uint8_t BitReader::ReadInputByte() {
  if (Position() > kBufferSize - kRefillMargin) Refill();
  const int position = Position();
  const uint8_t byte = position < cur_.dataEnd ? cur_.data[position] : 0;
  Skip(8);
  return byte;
}
