// AES-128 in CBC mode over runs of whole blocks, on the fastest path the
// machine offers: the CPU's AES instructions where it has them and the
// system keeps the SSE registers across task switches (NT 5 and later; never
// the 95/98 family), else the portable constant-time cipher of aes.h. The
// path is chosen on first use; tests and the bench may force one.
#pragma once

#include "crypt/aes.h"
#include "util/types.h"

enum class AesPath { kPortable, kHardware };

bool AesPathAvailable(AesPath path);
// false (and nothing changed) when the path is not available here.
bool UseAesPath(AesPath path);
AesPath CurrentAesPath();

// chain is the vector to xor with: the initial vector, then the last
// ciphertext block, so that a following call continues the stream.
void AesCbcDecrypt(const uint8_t roundKeys[kAesScheduleSize], uint8_t chain[kAesBlockSize],
                   uint8_t* data, size_t blocks);
void AesCbcEncrypt(const uint8_t roundKeys[kAesScheduleSize], uint8_t chain[kAesBlockSize],
                   uint8_t* data, size_t blocks);

// The CPU's path (aes_hardware.cpp): false from HardwareAesPresent where
// the CPU lacks the instructions or this is not an x86 build.
bool HardwareAesPresent();
void HardwareCbcDecrypt(const uint8_t roundKeys[kAesScheduleSize], uint8_t chain[kAesBlockSize],
                        uint8_t* data, size_t blocks);
void HardwareCbcEncrypt(const uint8_t roundKeys[kAesScheduleSize], uint8_t chain[kAesBlockSize],
                        uint8_t* data, size_t blocks);
