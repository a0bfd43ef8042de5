// The decryption seam shared by the header reader (encrypted block headers)
// and the data channel (encrypted entry data): each needs nothing of the
// cipher but these two operations and holds a pointer to one, null while no
// cipher is available (a channel without one cannot decrypt: its reads of
// encrypted data fail).
#pragma once

#include "util/types.h"

class BlockCipher {
 public:
  // Keys the cipher for one header or one entry's data: the password with
  // its 8-byte salt, or none (null); variant36 selects the key derivation of
  // version 36 and above.
  // An empty password gives no key (as ClearKey).
  virtual void SetKey(const char* password, const uint8_t* salt, bool variant36) = 0;
  // No key: data of a version that has none (below 29) is never decrypted
  // with the key of an earlier entry, nor passed on as it is stored;
  // DecryptBlocks then gives zeros, which the entry's CRC rejects.
  virtual void ClearKey() = 0;
  // Decrypts the first floor(length / 16) blocks of buffer in place,
  // continuing the chain of the previous call; returns the bytes decrypted.
  virtual int DecryptBlocks(uint8_t* buffer, int length) = 0;

 protected:
  ~BlockCipher() = default;
};
