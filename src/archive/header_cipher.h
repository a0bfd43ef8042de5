// The cipher seam of the header reader. Encrypted block headers are
// decrypted through this interface so that the archive code needs nothing
// of the cipher but these two operations; the archive object holds a pointer
// to one, null while no cipher is available to it.
#pragma once

#include "util/types.h"

class HeaderCipher {
 public:
  // Keys the cipher for one header: the password with that header's 8-byte
  // salt; variant36 selects the key derivation of encryption version 36+.
  virtual void SetKey(const char* password, const uint8_t* salt, bool variant36) = 0;
  // Decrypts the first floor(length / 16) blocks of buffer in place,
  // continuing the chain of the previous call; returns the bytes decrypted.
  virtual int DecryptBlocks(uint8_t* buffer, int length) = 0;

 protected:
  ~HeaderCipher() = default;
};
