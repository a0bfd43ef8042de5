// AES-128 on single blocks, portable and constant-time: the S-box is
// computed (inversion in GF(2^8) as x^254, then the affine map) on eight
// bytes at a time in a 64-bit word, so no table is indexed by key or data
// bytes and no branch depends on them. This costs speed (the CPU's own
// instructions, aes_cbc.h, are the fast path); the key schedule is small
// enough that it always goes this way.
#pragma once

#include "util/types.h"

constexpr int kAesBlockSize = 16;
constexpr int kAesKeySize = 16;
constexpr int kAesRounds = 10;
// The 11 round keys, in the order of the forward cipher.
constexpr int kAesScheduleSize = kAesBlockSize * (kAesRounds + 1);

void AesExpandKey(const uint8_t key[kAesKeySize], uint8_t roundKeys[kAesScheduleSize]);
void AesEncryptBlock(const uint8_t roundKeys[kAesScheduleSize], const uint8_t in[kAesBlockSize],
                     uint8_t out[kAesBlockSize]);
void AesDecryptBlock(const uint8_t roundKeys[kAesScheduleSize], const uint8_t in[kAesBlockSize],
                     uint8_t out[kAesBlockSize]);
