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
#pragma once

#include <cstring>

#include "unpack/unpack_io.h"
#include "util/types.h"

// The reading position with the bits ahead of it in a 64-bit accumulator,
// filled eight bytes at a time. Small and plain, so that a decoder's inner
// loop can keep a copy in registers (BitReader::Cursor / SetCursor).
//
// Invariant: `bits` holds the next `count` bits of the stream left-justified
// (bit 63 is the bit at P), and next * 8 - count == P. The bits below those
// `count` are zero or the stream's own following bits, so OR-ing the next
// bytes in again is harmless.
struct BitCursor {
  uint64_t bits = 0;
  int count = 0;
  int next = 0;  // index of the next byte to load into bits
  const uint8_t* data = nullptr;
  int dataEnd = 0;

  int BitPosition() const { return next * 8 - count; }
  int Position() const { return BitPosition() >> 3; }

  // Makes 56 <= count <= 63 (from any count below 64).
  void TopUp() {
    if (next + 8 <= dataEnd) {
      bits |= LoadBigEndian64(data + next) >> count;
      next += (63 - count) >> 3;
      count |= 56;
      return;
    }
    // Near the end: bytes one at a time up to dataEnd, then zeros without
    // touching memory; next still counts them, so Position() keeps moving
    // and shows the overrun.
    while (count < 56) {
      uint64_t byte = next < dataEnd ? data[next] : 0;
      bits |= byte << (56 - count);
      ++next;
      count += 8;
    }
  }
  // The "Held" reads need count >= 16 (Peek16) or >= n: a TopUp covers 56
  // bits of reads.
  uint32_t Peek16Held() const { return static_cast<uint32_t>(bits >> 48); }
  void DropHeld(int n) {
    bits <<= n;
    count -= n;
  }
  // 0 <= n <= 16; reading 0 bits gives 0.
  uint32_t ReadHeld(int n) {
    uint32_t value = Peek16Held() >> (16 - n);
    DropHeld(n);
    return value;
  }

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
};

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
    if (cur_.count < 16) cur_.TopUp();
    return cur_.Peek16Held();
  }
  // 0 <= n <= 16.
  void Skip(int n) {
    if (cur_.count < n) cur_.TopUp();
    cur_.DropHeld(n);
  }
  // 0 <= n <= 16; reading 0 bits gives 0.
  uint32_t ReadBits(int n) {
    if (cur_.count < 16) cur_.TopUp();
    return cur_.ReadHeld(n);
  }
  void AlignToByte() { Skip(cur_.count & 7); }  // count & 7 == (8 - BitOffset()) & 7
  // The byte at Position() whatever the bit offset, then Position() + 1 (same
  // bit offset). Refills first once past kBufferSize - kRefillMargin, with
  // the result ignored (the reads past the data give zeros).
  uint8_t ReadInputByte();

  int Position() const { return cur_.Position(); }
  int BitOffset() const { return cur_.BitPosition() & 7; }
  int DataEnd() const { return cur_.dataEnd; }
  int RefillBorder() const { return refillBorder_; }
  // True once the reader stands beyond the last valid byte.
  bool Overrun() const { return Position() > cur_.dataEnd; }

  // A decoder's inner loop works on a copy of the cursor and hands it back
  // before anything else uses the reader (Refill included, which changes it).
  const BitCursor& Cursor() const { return cur_; }
  void SetCursor(const BitCursor& cursor) { cur_ = cursor; }

 private:
  // Drops the accumulator and stands at byte position, bit offset.
  void Seek(int position, int bitOffset);

  BitCursor cur_;  // cur_.data is buffer_ in stream mode
  int refillBorder_ = 0;
  uint8_t* buffer_ = nullptr;  // owned, kBufferSize bytes
  UnpackIo* source_ = nullptr;
};
