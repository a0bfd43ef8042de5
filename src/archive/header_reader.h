// The bytes of one block header and a bounds-checked parser over them.
//
// Owns: a growable array of the bytes read for the block. Borrows: the byte
// source (the archive file) and, for encrypted headers, the cipher.
//
// Invariant: count <= held <= array size. count is the number of header bytes
// the block has (what Read was asked for, as far as the source delivered);
// held is what was read, which with a cipher is count rounded up to whole
// 16-byte units. Getters only ever read the first count bytes: whatever a
// header claims, a field that would reach past them reads as zeros and sets
// the overrun mark, which the caller turns into a corrupt-header verdict.
#pragma once

#include "util/grow_array.h"
#include "util/types.h"

class BlockCipher;

// Where header bytes come from. Read has the contract of DiskFile::Read:
// the bytes read, 0 at the end of the file, fewer near the end.
class ByteSource {
 public:
  virtual int ReadBytes(void* buffer, uint32_t size) = 0;

 protected:
  ~ByteSource() = default;
};

class HeaderReader {
 public:
  static constexpr size_t kCipherUnit = 16;

  explicit HeaderReader(ByteSource* source, BlockCipher* cipher = nullptr)
      : source_(source), cipher_(cipher) {}

  // Reads n more header bytes; returns how many of them the count grew by
  // (fewer than n when the source ran out). With a cipher the missing bytes
  // are read in whole 16-byte units and decrypted in place.
  size_t Read(size_t n);

  uint8_t Get1();
  uint16_t Get2();
  uint32_t Get4();
  // Copies n bytes to out; on an overrun the bytes past the count are zero.
  void GetBytes(void* out, size_t n);
  // Steps over n bytes without looking at them.
  void Skip(size_t n);

  // The header CRC: low 16 bits of the CRC-32 of the bytes from offset 2 up
  // to the count, or up to the parse position when fieldsOnly. With 2 bytes
  // or fewer the result is 0 (the complement of the untouched register).
  uint16_t Crc(bool fieldsOnly) const;

  size_t Count() const { return count_; }
  size_t Held() const { return bytes_.Count(); }
  size_t Position() const { return position_; }
  size_t Remaining() const { return count_ - position_; }
  bool Overrun() const { return overrun_; }
  bool Decrypting() const { return cipher_ != nullptr; }
  const uint8_t* Data() const { return bytes_.Data(); }

 private:
  size_t ReadPlain(size_t n);
  size_t ReadDecrypted(size_t n);
  // True when k more bytes lie within the count; marks the overrun otherwise.
  bool Have(size_t k);

  ByteSource* source_;
  BlockCipher* cipher_;
  GrowArray<uint8_t> bytes_;
  size_t count_ = 0;
  size_t position_ = 0;
  bool overrun_ = false;
};
