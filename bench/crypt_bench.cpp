// The cipher and the key derivation beside OpenSSL's command line (figures
// only, no pass or fail):
// - AES-128-CBC decryption of a 16 MiB buffer in 64 KiB calls (the data
//   channel's reads), on each of our paths, next to
//   `openssl speed -evp aes-128-cbc -decrypt` with 16 KiB blocks;
// - one key derivation (2^18 rounds), on the CPU's SHA instructions where
//   present and on the portable block step, next to the same bytes hashed by
//   `openssl dgst -sha1` (the bytes of all rounds written to a file first;
//   the program's start-up, measured on an empty file, is taken off).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "crypt/aes.h"
#include "crypt/aes_cbc.h"
#include "crypt/key_derivation.h"
#include "crypt/sha1_paths.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// MB/s (10^6 bytes) of the best of three runs over bytes, in 64 KiB calls.
double OurCbc(size_t bytes) {
  std::vector<uint8_t> data(bytes);
  for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(i * 131 + 7);
  uint8_t key[kAesKeySize] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  uint8_t roundKeys[kAesScheduleSize];
  AesExpandKey(key, roundKeys);
  double best = 1e30;
  for (int run = 0; run < 3; ++run) {
    uint8_t chain[kAesBlockSize] = {};
    auto start = Clock::now();
    for (size_t at = 0; at < bytes; at += 65536) {
      size_t piece = bytes - at < 65536 ? bytes - at : 65536;
      AesCbcDecrypt(roundKeys, chain, data.data() + at, piece / kAesBlockSize);
    }
    double s = Seconds(start);
    if (s < best) best = s;
  }
  return static_cast<double>(bytes) / best / 1e6;
}

// The "+F:...:AES-128-CBC:<bytes per second>" line of the machine-readable
// output; -1 when OpenSSL is missing or said something else.
double OpensslCbc() {
  FILE* pipe = popen("openssl speed -evp aes-128-cbc -decrypt -seconds 2 -bytes 16384 -mr 2>/dev/null", "r");
  if (pipe == nullptr) return -1;
  char line[512];
  double rate = -1;
  while (fgets(line, sizeof(line), pipe) != nullptr) {
    if (strncmp(line, "+F:", 3) != 0) continue;
    const char* last = strrchr(line, ':');
    if (last != nullptr) rate = atof(last + 1) / 1e6;
  }
  pclose(pipe);
  return rate;
}

double OurDerivation(const char* password, const uint8_t* salt, bool variant36) {
  uint8_t key[kAesKeySize], iv[kAesBlockSize];
  double best = 1e30;
  for (int run = 0; run < 3; ++run) {
    auto start = Clock::now();
    ComputeKey(password, salt, variant36, key, iv);
    double s = Seconds(start);
    if (s < best) best = s;
  }
  return best * 1e3;
}

// What the derivation hashes, round after round (for a password of ASCII
// characters, whose UTF-16 units are the character and a zero byte).
std::string DerivationBytes(const char* password, const uint8_t* salt) {
  std::string text;
  for (const char* p = password; *p; ++p) {
    text += *p;
    text += '\0';
  }
  if (salt != nullptr) text.append(reinterpret_cast<const char*>(salt), kSaltLength);
  std::string all;
  all.reserve(static_cast<size_t>(kDerivationRounds) * (text.size() + 3));
  for (int i = 0; i < kDerivationRounds; ++i) {
    all += text;
    all += static_cast<char>(i);
    all += static_cast<char>(i >> 8);
    all += static_cast<char>(i >> 16);
  }
  return all;
}

double TimeCommand(const std::string& command) {
  double best = 1e30;
  for (int run = 0; run < 3; ++run) {
    auto start = Clock::now();
    if (system(command.c_str()) != 0) return -1;
    double s = Seconds(start);
    if (s < best) best = s;
  }
  return best * 1e3;
}

double OpensslDerivation(const char* password, const uint8_t* salt) {
  char file[] = "/tmp/tav-bench-XXXXXX";
  int fd = mkstemp(file);
  if (fd < 0) return -1;
  std::string bytes = DerivationBytes(password, salt);
  FILE* out = fdopen(fd, "wb");
  fwrite(bytes.data(), 1, bytes.size(), out);
  fclose(out);
  std::string empty = std::string(file) + ".empty";
  fclose(fopen(empty.c_str(), "wb"));
  double whole = TimeCommand("openssl dgst -sha1 " + std::string(file) + " >/dev/null 2>&1");
  double startup = TimeCommand("openssl dgst -sha1 " + empty + " >/dev/null 2>&1");
  remove(file);
  remove(empty.c_str());
  return whole < 0 || startup < 0 ? -1 : whole - startup;
}

}  // namespace

int main() {
  std::printf("AES-128-CBC decryption, MB/s (10^6 bytes)\n");
  const AesPath initial = CurrentAesPath();
  if (UseAesPath(AesPath::kHardware)) {
    std::printf("  %-34s %10.1f\n", "ours, AES instructions", OurCbc(size_t(16) << 20));
  } else {
    std::printf("  %-34s %10s\n", "ours, AES instructions", "n/a");
  }
  UseAesPath(AesPath::kPortable);
  std::printf("  %-34s %10.1f\n", "ours, portable constant-time", OurCbc(size_t(2) << 20));
  UseAesPath(initial);
  double openssl = OpensslCbc();
  if (openssl > 0) {
    std::printf("  %-34s %10.1f\n", "openssl speed (16 KiB blocks)", openssl);
  } else {
    std::printf("  %-34s %10s\n", "openssl speed", "not run");
  }

  std::printf("\nKey derivation (2^18 rounds of SHA-1), ms\n");
  static const uint8_t kSalt[kSaltLength] = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    const char* title;
    const char* password;
    bool variant36;
  };
  const Case cases[] = {
      {"10 characters + salt, version 29", "tav-oracle", false},
      {"10 characters + salt, version 36", "tav-oracle", true},
      {"40 characters + salt, version 29", "0123456789012345678901234567890123456789", false},
  };
  std::printf("  %-34s %10s %10s %14s %10s\n", "", "ours, SHA", "portable", "openssl dgst",
              "MB hashed");
  const Sha1Path initialSha1 = CurrentSha1Path();
  for (const Case& c : cases) {
    char hardware[32] = "n/a";
    if (UseSha1Path(Sha1Path::kHardware)) {
      std::snprintf(hardware, sizeof(hardware), "%.1f", OurDerivation(c.password, kSalt, c.variant36));
    }
    UseSha1Path(Sha1Path::kPortable);
    double portable = OurDerivation(c.password, kSalt, c.variant36);
    UseSha1Path(initialSha1);
    double theirs = OpensslDerivation(c.password, kSalt);
    char openssl[32] = "not run";
    if (theirs >= 0) std::snprintf(openssl, sizeof(openssl), "%.1f", theirs);
    double megabytes = kDerivationRounds * (2.0 * strlen(c.password) + kSaltLength + 3) / 1e6;
    std::printf("  %-34s %10s %10.1f %14s %10.1f\n", c.title, hardware, portable, openssl, megabytes);
  }
  return 0;
}
