// A stand-in for the block cipher of encrypted headers: a keyed byte
// transformation chained over 16-byte blocks the way CBC chains them, so that
// the reader's block handling (whole units, padding, continuation across
// calls, keying per header) is exercised without the real cipher.
#pragma once

#include <cstring>
#include <string>

#include "crypt/block_cipher.h"

class FakeCipher : public BlockCipher {
 public:
  void SetKey(const char* password, const uint8_t* salt, bool variant36) override {
    key_ = Derive(password, salt, variant36);
    memset(chain_, 0, sizeof(chain_));
    ++keyings;
    lastPassword = password;
    lastVariant36 = variant36;
  }
  void ClearKey() override {
    key_ = 0;
    memset(chain_, 0, sizeof(chain_));
  }
  int DecryptBlocks(uint8_t* buffer, int length) override {
    if (buffer == nullptr || length <= 0) return 0;
    int whole = length / 16 * 16;
    for (int at = 0; at < whole; at += 16) {
      uint8_t cipherBlock[16];
      memcpy(cipherBlock, buffer + at, 16);
      for (int i = 0; i < 16; ++i) buffer[at + i] = static_cast<uint8_t>(cipherBlock[i] ^ key_ ^ chain_[i]);
      memcpy(chain_, cipherBlock, 16);
    }
    return whole;
  }

  // The inverse, for building encrypted archives in tests.
  static std::string Encrypt(const std::string& plain, const char* password, const uint8_t* salt,
                             bool variant36 = false) {
    std::string out = plain;
    out.resize((plain.size() + 15) / 16 * 16, '\0');
    uint8_t key = Derive(password, salt, variant36);
    uint8_t chain[16] = {};
    for (size_t at = 0; at < out.size(); at += 16) {
      for (int i = 0; i < 16; ++i) {
        out[at + i] = static_cast<char>(static_cast<uint8_t>(out[at + i]) ^ key ^ chain[i]);
      }
      memcpy(chain, out.data() + at, 16);
    }
    return out;
  }

  int keyings = 0;
  std::string lastPassword;
  bool lastVariant36 = false;

 private:
  static uint8_t Derive(const char* password, const uint8_t* salt, bool variant36) {
    uint8_t k = variant36 ? 0x36 : 0x5C;
    for (const char* p = password; *p; ++p) k = static_cast<uint8_t>(k * 31 + static_cast<uint8_t>(*p));
    for (int i = 0; i < 8; ++i) k = static_cast<uint8_t>(k * 31 + salt[i]);
    return k;
  }
  uint8_t key_ = 0;
  uint8_t chain_[16] = {};
};
