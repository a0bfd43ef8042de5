#include "unpack/bit_reader.h"

#include "util/memory.h"

BitReader::~BitReader() { FreeMemory(buffer_); }

void BitReader::AttachSource(UnpackIo* source) {
  // Not cleared: bytes past dataEnd_ are never read.
  if (buffer_ == nullptr) buffer_ = static_cast<uint8_t*>(AllocChecked(kBufferSize));
  source_ = source;
  data_ = buffer_;
  Reset();
}

void BitReader::AttachMemory(const uint8_t* data, int size) {
  source_ = nullptr;
  data_ = data;
  dataEnd_ = size > 0 ? size : 0;
  Reset();
}

void BitReader::Reset() {
  bits_ = 0;
  count_ = 0;
  next_ = 0;
  if (source_ != nullptr || data_ == nullptr) {
    dataEnd_ = 0;
    refillBorder_ = 0;
  } else {
    refillBorder_ = dataEnd_ - kRefillMargin;
  }
}

void BitReader::FillNearEnd() {
  // Bytes are loaded one at a time up to dataEnd_; past it zeros are shifted
  // in without touching memory, and next_ still counts them, so Position()
  // keeps moving and shows the overrun.
  while (count_ <= 56) {
    uint64_t byte = next_ < dataEnd_ ? data_[next_] : 0;
    bits_ |= byte << (56 - count_);
    ++next_;
    count_ += 8;
  }
}

void BitReader::Seek(int position, int bitOffset) {
  next_ = position;
  bits_ = 0;
  count_ = 0;
  Fill();
  bits_ <<= bitOffset;
  count_ -= bitOffset;
}

bool BitReader::Refill() {
  int position = Position();
  const int bitOffset = BitOffset();
  const int remaining = dataEnd_ - position;
  if (remaining < 0) return false;
  bool ok = true;
  if (source_ != nullptr) {
    if (position > kMoveThreshold) {
      memmove(buffer_, buffer_ + position, static_cast<size_t>(remaining));
      dataEnd_ = remaining;
      position = 0;
    }
    const int room = (kBufferSize - dataEnd_) / kReadGranule * kReadGranule;
    if (room > 0) {
      int got = source_->ReadPacked(buffer_ + dataEnd_, room);
      // A source that claims more than it was asked for has failed: its
      // count cannot be trusted.
      if (got > room || got < -1) got = -1;
      if (got > 0) dataEnd_ += got;
      ok = got != -1;
    }
  }
  refillBorder_ = dataEnd_ - kRefillMargin;
  // The accumulator may hold zeros read past the old end where new bytes now
  // stand, and the bytes may have moved: load it again.
  Seek(position, bitOffset);
  return ok;
}

uint8_t BitReader::ReadInputByte() {
  if (Position() > kBufferSize - kRefillMargin) Refill();
  const int position = Position();
  const uint8_t byte = position < dataEnd_ ? data_[position] : 0;
  Skip(8);
  return byte;
}
