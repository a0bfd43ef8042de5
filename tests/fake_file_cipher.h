// The data channel's cipher seam filled with the keyed stand-in of
// fake_cipher.h, recording what the channel asks of it.
#pragma once

#include <vector>

#include "crypt/block_cipher.h"
#include "fake_cipher.h"

class FakeFileCipher : public BlockCipher {
 public:
  void SetKey(const char* password, const uint8_t* salt, bool variant36) override {
    static const uint8_t kNoSalt[8] = {};
    inner.SetKey(password, salt != nullptr ? salt : kNoSalt, variant36);
    saltGiven = salt != nullptr;
  }
  void ClearKey() override {
    inner.ClearKey();
    ++clearings;
  }
  int DecryptBlocks(uint8_t* buffer, int length) override {
    lengths.push_back(length);
    return inner.DecryptBlocks(buffer, length);
  }

  FakeCipher inner;
  std::vector<int> lengths;  // of every DecryptBlocks call
  bool saltGiven = false;
  int clearings = 0;  // ClearKey calls
};
