#include "crypt/key_derivation.h"

#include <cstring>

#include "crypt/key_source.h"
#include "crypt/sha1.h"
#include "util/charset.h"
#include "util/wipe.h"

namespace {

constexpr int kCacheSlots = 4;
// The units hashed at most: a password buffer less its terminator.
constexpr int kMaxUnits = kMaxPassword - 1;
constexpr int kVectorStride = kDerivationRounds / kAesBlockSize;

struct KeyCacheSlot {
  uint8_t key[kAesKeySize];
  uint8_t initialVector[kAesBlockSize];
  char password[kMaxPassword];
  bool saltPresent;
  uint8_t salt[kSaltLength];
  bool variant36;
};

KeyCacheSlot g_cache[kCacheSlots];
int g_ring = 0;

bool Matches(const KeyCacheSlot& slot, const char* password, const uint8_t* salt, bool variant36) {
  if (slot.password[0] == '\0' || strcmp(slot.password, password) != 0) return false;
  if (slot.saltPresent != (salt != nullptr)) return false;
  if (salt != nullptr && memcmp(slot.salt, salt, kSaltLength) != 0) return false;
  return slot.variant36 == variant36;
}

// The bytes hashed each round: the password's UTF-16 units, little-endian,
// then the salt. Its own buffer: the rewriting block step changes it as the
// rounds go (which the keys of long passwords depend on), and the caller's
// password must stay as it was.
struct HashedText {
  uint8_t bytes[2 * kMaxUnits + kSaltLength];
  size_t length;
};

bool BuildHashedText(const char* password, const uint8_t* salt, HashedText* text) {
  // Cut to what the units can hold before converting: a conversion that
  // ran out of room would leave units of its own choosing in the buffer,
  // and those must never be hashed.
  char narrow[kMaxPassword];
  strncpy(narrow, password, kMaxUnits);
  narrow[kMaxUnits] = '\0';
  wchar16 units[kMaxPassword] = {};
  bool converted = AnsiToWide(narrow, units, kMaxPassword);
  units[kMaxUnits] = 0;
  size_t count = 0;
  while (converted && units[count] != 0) {
    text->bytes[2 * count] = static_cast<uint8_t>(units[count]);
    text->bytes[2 * count + 1] = static_cast<uint8_t>(units[count] >> 8);
    ++count;
  }
  WipeSecret(narrow, sizeof(narrow));
  WipeSecret(units, sizeof(units));
  text->length = 2 * count;
  if (count == 0) return false;
  if (salt != nullptr) {
    memcpy(text->bytes + text->length, salt, kSaltLength);
    text->length += kSaltLength;
  }
  return true;
}

}  // namespace

bool ComputeKey(const char* password, const uint8_t* salt, bool variant36,
                uint8_t key[kAesKeySize], uint8_t initialVector[kAesBlockSize]) {
  if (password == nullptr || password[0] == '\0') return false;
  HashedText text;
  if (!BuildHashedText(password, salt, &text)) {
    WipeSecret(&text, sizeof(text));
    return false;
  }
  Sha1Context context;
  Sha1Init(&context);
  uint32_t digest[kSha1Words];
  for (int32_t i = 0; i < kDerivationRounds; ++i) {
    Sha1Update(&context, text.bytes, text.length, variant36);
    uint8_t round[3] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8),
                        static_cast<uint8_t>(i >> 16)};
    Sha1Update(&context, round, sizeof(round), variant36);
    if (i % kVectorStride == 0) {
      Sha1Context copy = context;
      Sha1Final(&copy, digest, variant36);
      initialVector[i / kVectorStride] = static_cast<uint8_t>(digest[4]);
    }
  }
  Sha1Final(&context, digest, variant36);
  for (int k = 0; k < 4; ++k) {
    for (int j = 0; j < 4; ++j) key[4 * k + j] = static_cast<uint8_t>(digest[k] >> (8 * j));
  }
  WipeSecret(digest, sizeof(digest));
  WipeSecret(&text, sizeof(text));
  return true;
}

int KeyCacheSlotOf(const char* password, const uint8_t* salt, bool variant36) {
  for (int i = 0; i < kCacheSlots; ++i) {
    if (Matches(g_cache[i], password, salt, variant36)) return i;
  }
  return -1;
}

bool DeriveKey(const char* password, const uint8_t* salt, bool variant36,
               uint8_t key[kAesKeySize], uint8_t initialVector[kAesBlockSize]) {
  if (password == nullptr || password[0] == '\0') return false;
  int hit = KeyCacheSlotOf(password, salt, variant36);
  if (hit >= 0) {
    memcpy(key, g_cache[hit].key, kAesKeySize);
    memcpy(initialVector, g_cache[hit].initialVector, kAesBlockSize);
    return true;
  }
  if (!ComputeKey(password, salt, variant36, key, initialVector)) return false;
  KeyCacheSlot& slot = g_cache[g_ring];
  WipeSecret(&slot, sizeof(slot));
  // A password longer than a slot holds is kept cut; the whole one then
  // never matches it and is derived again, which costs time, never a
  // wrong key.
  strncpy(slot.password, password, kMaxPassword - 1);
  slot.saltPresent = salt != nullptr;
  if (salt != nullptr) memcpy(slot.salt, salt, kSaltLength);
  slot.variant36 = variant36;
  memcpy(slot.key, key, kAesKeySize);
  memcpy(slot.initialVector, initialVector, kAesBlockSize);
  g_ring = (g_ring + 1) % kCacheSlots;
  return true;
}

void WipeKeyCache() {
  WipeSecret(g_cache, sizeof(g_cache));
  g_ring = 0;
}
