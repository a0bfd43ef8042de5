/*
 * Sends CBC encryption and decryption of whole-block runs to the CPU's path or the portable one.
 * g_choice holds the path: Chosen fixes it on the first call that needs it, and UseAesPath may
 * force one, but only a path that is available here. Both paths leave the last ciphertext block in
 * chain, so the next call continues the stream.
 */
#include "crypt/aes_cbc.h"

#include <cstring>

#include "util/nt_version.h"

namespace {

enum class Choice { kUnchosen, kPortable, kHardware };
Choice g_choice = Choice::kUnchosen;

// The ciphertext block is copied before it is decrypted in place, because the next block is xored
// with it. For example, plaintext 2 is D(C2) xor C1.
void PortableCbcDecrypt(const uint8_t roundKeys[kAesScheduleSize], uint8_t chain[kAesBlockSize],
                        uint8_t* data, size_t blocks) {
  uint8_t cipherBlock[kAesBlockSize];
  for (size_t i = 0; i < blocks; ++i, data += kAesBlockSize) {
    memcpy(cipherBlock, data, kAesBlockSize);
    AesDecryptBlock(roundKeys, data, data);
    for (int j = 0; j < kAesBlockSize; ++j) data[j] ^= chain[j];
    memcpy(chain, cipherBlock, kAesBlockSize);
  }
}

// Each block is xored with the previous ciphertext block (the vector for the first) before it is
// encrypted, so the blocks must go strictly in order.
void PortableCbcEncrypt(const uint8_t roundKeys[kAesScheduleSize], uint8_t chain[kAesBlockSize],
                        uint8_t* data, size_t blocks) {
  for (size_t i = 0; i < blocks; ++i, data += kAesBlockSize) {
    for (int j = 0; j < kAesBlockSize; ++j) data[j] ^= chain[j];
    AesEncryptBlock(roundKeys, data, data);
    memcpy(chain, data, kAesBlockSize);
  }
}

Choice Chosen() {
  if (g_choice == Choice::kUnchosen) {
    g_choice = AesPathAvailable(AesPath::kHardware) ? Choice::kHardware : Choice::kPortable;
  }
  return g_choice;
}

}  // namespace

bool AesPathAvailable(AesPath path) {
  if (path == AesPath::kPortable) return true;
  // The 95/98 family (version 0) and NT 4 do not save the SSE registers on
  // a task switch: another program would see, and change, the cipher's.
  return NtMajorVersion() >= 5 && HardwareAesPresent();
}

bool UseAesPath(AesPath path) {
  if (!AesPathAvailable(path)) return false;
  // After a successful call, Chosen keeps this path for every later call.
  g_choice = path == AesPath::kHardware ? Choice::kHardware : Choice::kPortable;
  return true;
}

AesPath CurrentAesPath() {
  return Chosen() == Choice::kHardware ? AesPath::kHardware : AesPath::kPortable;
}

void AesCbcDecrypt(const uint8_t roundKeys[kAesScheduleSize], uint8_t chain[kAesBlockSize],
                   uint8_t* data, size_t blocks) {
  if (Chosen() == Choice::kHardware) {
    HardwareCbcDecrypt(roundKeys, chain, data, blocks);
  } else {
    PortableCbcDecrypt(roundKeys, chain, data, blocks);
  }
}

void AesCbcEncrypt(const uint8_t roundKeys[kAesScheduleSize], uint8_t chain[kAesBlockSize],
                   uint8_t* data, size_t blocks) {
  if (Chosen() == Choice::kHardware) {
    HardwareCbcEncrypt(roundKeys, chain, data, blocks);
  } else {
    PortableCbcEncrypt(roundKeys, chain, data, blocks);
  }
}
