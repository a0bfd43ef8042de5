// The SHA-1 block step on the fastest path the machine offers: the CPU's
// SHA instructions where it has them and the system keeps the SSE
// registers across task switches (as for AES, aes_cbc.h), else the
// portable one. Chosen on first use; tests and the bench may force one.
#pragma once

#include "crypt/sha1.h"
#include "util/types.h"

enum class Sha1Path { kPortable, kHardware };

bool Sha1PathAvailable(Sha1Path path);
// false (and nothing changed) when the path is not available here.
bool UseSha1Path(Sha1Path path);
Sha1Path CurrentSha1Path();

// The CPU's path (sha1_hardware.cpp).
bool HardwareSha1Present();
void HardwareSha1Block(uint32_t state[kSha1Words], uint8_t block[kSha1BlockSize], bool writeBack);
