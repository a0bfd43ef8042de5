// The bit input of the decoders: packed bytes taken most significant bit
// first, either from an UnpackIo through a 32 KB buffer (the decoder's own
// input) or from a byte array already in memory (filter records).
//
// Owns: the 32 KB input buffer (stream mode). Borrows: the UnpackIo, or the
// array of memory mode, which must outlive the reads.
//
// Model. The reader stands at a bit position P in the buffer: Position() =
// P / 8 is the byte that holds the next bit and BitOffset() = P % 8 the bits
// of that byte already taken. Bytes [0, DataEnd()) are valid. Every read is
// defined for every P: bytes at and past DataEnd() read as zero, so a damaged
// stream may run past its end by any amount and no read leaves the buffer.
// The callers notice the overrun by comparing Position() with DataEnd() (the
// decoders do this once per symbol, against RefillBorder(), rather than per
// bit).
//
// Speed. The bits ahead of P are kept in a 64-bit accumulator, filled eight
// bytes at a time; the buffer is read again only when fewer than 16 bits are
// held. Invariant: bits_ holds the next count_ bits of the stream left-
// justified (bit 63 is the bit at P), and next_ * 8 - count_ == P. The bits
// below those count_ are either zero or the stream's own following bits, so
// OR-ing the next bytes in again is harmless.
#pragma once

#include <cstring>

#include "unpack/unpack_io.h"
#include "util/types.h"

class BitReader {
 public:
  static constexpr int kBufferSize = 32768;
  // Stream mode: the decoders refill once fewer than this many bytes are left
  // (RefillBorder()), which covers the longest single symbol group.
  static constexpr int kRefillMargin = 30;
  // Refill moves the unread bytes to the front only past this position, so
  // at least half the buffer is consumed per move.
  static constexpr int kMoveThreshold = kBufferSize / 2;
  // Requests to the source are whole multiples of this.
  static constexpr int kReadGranule = 16;
  static_assert(kBufferSize % kReadGranule == 0, "the buffer holds whole read granules");

  BitReader() = default;
  ~BitReader();
  BitReader(const BitReader&) = delete;
  BitReader& operator=(const BitReader&) = delete;

  // Stream mode over source: allocates the buffer (fatal memory error on
  // failure) the first time, then Reset().
  void AttachSource(UnpackIo* source);
  // Memory mode over size bytes at data (not copied); Refill adds nothing.
  void AttachMemory(const uint8_t* data, int size);
  // Position and bit offset 0, no data held: DataEnd() = RefillBorder() = 0.
  // In memory mode the array stays, from its start.
  void Reset();

  // Stream mode: drops consumed bytes (only past kMoveThreshold) and asks the
  // source for as much as fits, in whole granules. False when the reader has
  // already run past the valid data (nothing is read then) or the source
  // failed; the end of the data (0 bytes) is success.
  bool Refill();

  uint32_t Peek16() {
    if (count_ < 16) Fill();
    return static_cast<uint32_t>(bits_ >> 48);
  }
  // 0 <= n <= 16.
  void Skip(int n) {
    if (count_ < n) Fill();
    bits_ <<= n;
    count_ -= n;
  }
  // 0 <= n <= 16; reading 0 bits gives 0.
  uint32_t ReadBits(int n) {
    uint32_t value = Peek16() >> (16 - n);
    bits_ <<= n;
    count_ -= n;
    return value;
  }
  void AlignToByte() { Skip(count_ & 7); }  // count_ & 7 == (8 - BitOffset()) & 7
  // The byte at Position() whatever the bit offset, then Position() + 1 (same
  // bit offset). Refills first once past kBufferSize - kRefillMargin, with
  // the result ignored (the reads past the data give zeros).
  uint8_t ReadInputByte();

  int Position() const { return BitPosition() >> 3; }
  int BitOffset() const { return BitPosition() & 7; }
  int DataEnd() const { return dataEnd_; }
  int RefillBorder() const { return refillBorder_; }
  // True once the reader stands beyond the last valid byte.
  bool Overrun() const { return Position() > dataEnd_; }

 private:
  int BitPosition() const { return next_ * 8 - count_; }
  // Makes count_ >= 56.
  void Fill() {
    if (next_ + 8 <= dataEnd_) {
      bits_ |= LoadBigEndian64(data_ + next_) >> count_;
      next_ += (63 - count_) >> 3;
      count_ |= 56;
    } else {
      FillNearEnd();
    }
  }
  void FillNearEnd();
  // Drops the accumulator and stands at byte position, bit offset.
  void Seek(int position, int bitOffset);

  static uint64_t LoadBigEndian64(const uint8_t* p) {
    uint64_t v;
    memcpy(&v, p, sizeof(v));
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);
#elif !defined(__BYTE_ORDER__)
#error "byte order unknown"
#endif
    return v;
  }

  uint64_t bits_ = 0;
  int count_ = 0;
  int next_ = 0;                   // index of the next byte to load into bits_
  const uint8_t* data_ = nullptr;  // buffer_ in stream mode
  int dataEnd_ = 0;
  int refillBorder_ = 0;
  uint8_t* buffer_ = nullptr;  // owned, kBufferSize bytes
  UnpackIo* source_ = nullptr;
};
