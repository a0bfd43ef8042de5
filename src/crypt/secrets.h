// Every buffer of crypt/ that holds a password or key material is a held
// secret: it is wiped when its owner goes, and all that are still alive are
// wiped, with the key cache and the typed password, by WipeAllSecrets, which
// the end of a run calls and which every fatal exit runs (a fatal exit ends
// the process without running destructors). Nothing is read after it: a
// decryptor whose keys it wiped would decrypt with zeros.
#pragma once

#include "util/types.h"

class HeldSecret {
 public:
  HeldSecret(void* data, size_t size);
  ~HeldSecret();
  HeldSecret(const HeldSecret&) = delete;
  HeldSecret& operator=(const HeldSecret&) = delete;

  void Wipe();

 private:
  friend void WipeAllSecrets();
  void* data_;
  size_t size_;
  HeldSecret* previous_;
  HeldSecret* next_;
};

void WipeAllSecrets();
