// Prints the key and initial vector that the derivation gives for a
// password, a salt (16 hex digits, or "-" for none) and the variant flag,
// for key_derivation_reference.py to compare with its own computation.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "crypt/key_derivation.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: derive_key PASSWORD SALT|- VARIANT36\n");
    return 2;
  }
  uint8_t salt[kSaltLength];
  const bool salted = std::strcmp(argv[2], "-") != 0;
  if (salted) {
    if (std::strlen(argv[2]) != 2 * kSaltLength) return 2;
    for (int i = 0; i < kSaltLength; ++i) {
      char pair[3] = {argv[2][2 * i], argv[2][2 * i + 1], '\0'};
      salt[i] = static_cast<uint8_t>(std::strtoul(pair, nullptr, 16));
    }
  }
  uint8_t key[kAesKeySize], iv[kAesBlockSize];
  if (!ComputeKey(argv[1], salted ? salt : nullptr, std::atoi(argv[3]) != 0, key, iv)) return 1;
  for (uint8_t b : key) std::printf("%02x", b);
  std::printf(" ");
  for (uint8_t b : iv) std::printf("%02x", b);
  std::printf("\n");
  return 0;
}
