// The key and initial vector of a password and an optional 8-byte salt: an
// iterated SHA-1 of 2^18 rounds over the password in UTF-16 (and the salt),
// with the variant of the block step that versions below 36 used. The last
// four results are kept in a process-wide cache (a ring of KeyCacheSlot), so
// that the entries of one archive cost one derivation.
#pragma once

#include "crypt/aes.h"
#include "util/types.h"

constexpr int kSaltLength = 8;
constexpr int kDerivationRounds = 0x40000;

// false, with nothing derived, for an empty password or one that does not
// convert: such a password gives no key at all.
bool DeriveKey(const char* password, const uint8_t* salt, bool variant36,
               uint8_t key[kAesKeySize], uint8_t initialVector[kAesBlockSize]);

// The derivation itself, without the cache (tests and the bench).
bool ComputeKey(const char* password, const uint8_t* salt, bool variant36,
                uint8_t key[kAesKeySize], uint8_t initialVector[kAesBlockSize]);

void WipeKeyCache();
// The cache slot that holds this password, salt and flag, or -1 (tests).
int KeyCacheSlotOf(const char* password, const uint8_t* salt, bool variant36);
