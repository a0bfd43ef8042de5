/*
 * Keys the decryption state from a password and salt through DeriveKey, or clears it, and decrypts
 * whole blocks in place. keyed_ decides whether DecryptBlocks runs the cipher or writes zeros.
 */
#include "crypt/decryptor.h"

#include <cstring>

#include "crypt/aes_cbc.h"
#include "crypt/key_derivation.h"
#include "util/wipe.h"

void Decryptor::SetKey(const char* password, const uint8_t* salt, bool variant36) {
  uint8_t key[kAesKeySize];
  uint8_t initialVector[kAesBlockSize];
  if (DeriveKey(password, salt, variant36, key, initialVector)) {
    Init(key, initialVector);
  } else {
    ClearKey();
  }
  WipeSecret(key, sizeof(key));
  WipeSecret(initialVector, sizeof(initialVector));
}

void Decryptor::ClearKey() {
  held_.Wipe();
  keyed_ = false;
}

void Decryptor::Init(const uint8_t key[kAesKeySize], const uint8_t initialVector[kAesBlockSize]) {
  AesExpandKey(key, keys_.roundKeys);
  memcpy(keys_.chain, initialVector, kAesBlockSize);
  keyed_ = true;
}

int Decryptor::DecryptBlocks(uint8_t* buffer, int length) {
  if (buffer == nullptr || length <= 0) return 0;
  const int blocks = length / kAesBlockSize;
  if (!keyed_) {
    // Only whole blocks are zeroed: a length of 40 gives 2 blocks, so 32 bytes become zero, the
    // last 8 stay as they were, and 32 is returned.
    memset(buffer, 0, static_cast<size_t>(blocks) * kAesBlockSize);
  } else {
    AesCbcDecrypt(keys_.roundKeys, keys_.chain, buffer, static_cast<size_t>(blocks));
  }
  return blocks * kAesBlockSize;
}
