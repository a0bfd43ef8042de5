#include "crypt/secrets.h"

#include "crypt/key_derivation.h"
#include "crypt/key_source.h"
#include "report/errors.h"
#include "util/wipe.h"

namespace {

// The live secrets, newest first; one thread only, so no lock.
HeldSecret* g_newest = nullptr;

// Set before main, as soon as this file is part of the program: a fatal exit
// before the first secret exists has nothing to wipe, but one after it must
// not depend on who registered first.
struct FatalWipe {
  FatalWipe() { SetFatalSecretWipe(&WipeAllSecrets); }
} g_fatalWipe;

}  // namespace

HeldSecret::HeldSecret(void* data, size_t size)
    : data_(data), size_(size), previous_(nullptr), next_(g_newest) {
  if (g_newest != nullptr) g_newest->previous_ = this;
  g_newest = this;
}

HeldSecret::~HeldSecret() {
  Wipe();
  if (previous_ != nullptr) previous_->next_ = next_;
  if (next_ != nullptr) next_->previous_ = previous_;
  if (g_newest == this) g_newest = next_;
}

void HeldSecret::Wipe() { WipeSecret(data_, size_); }

void WipeAllSecrets() {
  for (HeldSecret* secret = g_newest; secret != nullptr; secret = secret->next_) secret->Wipe();
  WipeKeyCache();
  WipeCachedPassword();
}
