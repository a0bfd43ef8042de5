// The AES-128 CBC decryption state of one reader: encrypted headers (one in
// each archive object) or entry data (one in each data channel). Keyed per
// header or per entry from a password and salt through the key cache; in
// the "no key" state until then, and again after ClearKey or an empty
// password.
//
// Owns: the round keys and the chaining value, wiped when they are replaced
// and when the object goes (and at a fatal exit, crypt/secrets.h).
#pragma once

#include "crypt/aes.h"
#include "crypt/block_cipher.h"
#include "crypt/secrets.h"
#include "util/types.h"

class Decryptor final : public BlockCipher {
 public:
  Decryptor() = default;
  Decryptor(const Decryptor&) = delete;
  Decryptor& operator=(const Decryptor&) = delete;

  void SetKey(const char* password, const uint8_t* salt, bool variant36) override;
  void ClearKey() override;
  int DecryptBlocks(uint8_t* buffer, int length) override;

  // Starts a chain with this key and initial vector.
  void Init(const uint8_t key[kAesKeySize], const uint8_t initialVector[kAesBlockSize]);
  bool HasKey() const { return keyed_; }

 private:
  struct Keys {
    uint8_t roundKeys[kAesScheduleSize];
    uint8_t chain[kAesBlockSize];
  } keys_ = {};
  HeldSecret held_{&keys_, sizeof(keys_)};
  bool keyed_ = false;
};
