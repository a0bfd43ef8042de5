// Encryption the way an archive writer does it, with the key derivation and
// AES-128 CBC of crypt/: for building encrypted archives that the real
// decryption reads.
#pragma once

#include <string>

#include "crypt/aes.h"
#include "crypt/aes_cbc.h"
#include "crypt/key_derivation.h"

// Pads with zeros to whole blocks.
inline std::string RealEncrypt(const std::string& plain, const char* password, const uint8_t* salt,
                               bool variant36) {
  uint8_t key[kAesKeySize], chain[kAesBlockSize], roundKeys[kAesScheduleSize];
  if (!DeriveKey(password, salt, variant36, key, chain)) return plain;
  AesExpandKey(key, roundKeys);
  std::string out = plain;
  out.resize((plain.size() + kAesBlockSize - 1) / kAesBlockSize * kAesBlockSize, '\0');
  AesCbcEncrypt(roundKeys, chain, reinterpret_cast<uint8_t*>(&out[0]), out.size() / kAesBlockSize);
  return out;
}
