// The cipher seam of the data channel: encrypted entry data is decrypted
// through this interface, so that the channel needs nothing of the cipher but
// these two operations. A channel without one cannot decrypt: its reads of
// encrypted data fail.
#pragma once

#include "util/types.h"

class FileCipher {
 public:
  // Keys the cipher for one entry's data: the password with the entry's
  // 8-byte salt, or none (null); variant36 selects the key derivation of
  // version 36 and above.
  virtual void SetKey(const char* password, const uint8_t* salt, bool variant36) = 0;
  // Decrypts the first floor(length / 16) blocks of buffer in place,
  // continuing the chain of the previous call; returns the bytes decrypted.
  virtual int DecryptBlocks(uint8_t* buffer, int length) = 0;

 protected:
  ~FileCipher() = default;
};
