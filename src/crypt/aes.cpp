#include "crypt/aes.h"

#include <cstring>

#include "util/wipe.h"

namespace {

// Byte-wise arithmetic in GF(2^8) on every byte of a word at once; T is
// uint32_t or uint64_t.
template <typename T>
constexpr T Spread(uint8_t byte) {
  return static_cast<T>(~T{0} / 0xFF) * byte;
}

template <typename T>
inline T TimesX(T x) {
  return static_cast<T>(((x & Spread<T>(0x7F)) << 1) ^ (((x >> 7) & Spread<T>(0x01)) * 0x1B));
}

template <typename T>
inline T Multiply(T a, T b) {
  T product = 0;
  for (int bit = 0; bit < 8; ++bit) {
    T mask = static_cast<T>(((b >> bit) & Spread<T>(0x01)) * 0xFF);
    product ^= a & mask;
    a = TimesX(a);
  }
  return product;
}

// Squaring is linear in GF(2^8): bits 0 to 3 of x move to bits 0, 2, 4, 6;
// bits 4 to 7 stand for x^8, x^10, x^12, x^14, which the field polynomial
// 0x11B reduces to 0x1B, 0x6C, 0xAB, 0x9A. A 0-or-1 byte times such a
// constant carries into no other byte.
template <typename T>
inline T Square(T x) {
  const T one = Spread<T>(0x01);
  T low = static_cast<T>((x & one) | ((x & Spread<T>(0x02)) << 1) | ((x & Spread<T>(0x04)) << 2) |
                         ((x & Spread<T>(0x08)) << 3));
  return static_cast<T>(low ^ ((x >> 4) & one) * 0x1B ^ ((x >> 5) & one) * 0x6C ^
                        ((x >> 6) & one) * 0xAB ^ ((x >> 7) & one) * 0x9A);
}

// x^254, which is the inverse of x for x != 0 and 0 for 0, as AES wants:
// 2, 3, 6, 12, 15, 30, 60, 120, 240, 252, 254 (four products, seven squares).
template <typename T>
inline T Invert(T x) {
  T x2 = Square(x);
  T x3 = Multiply(x2, x);
  T x12 = Square(Square(x3));
  T x15 = Multiply(x12, x3);
  T x240 = Square(Square(Square(Square(x15))));
  return Multiply(Multiply(x240, x12), x2);
}

template <typename T>
inline T RotateBytes(T x, int n) {
  return static_cast<T>(((x << n) & Spread<T>(static_cast<uint8_t>(0xFF << n))) |
                        ((x >> (8 - n)) & Spread<T>(static_cast<uint8_t>(0xFF >> (8 - n)))));
}

template <typename T>
inline T SubBytes(T x) {
  T y = Invert(x);
  return y ^ RotateBytes(y, 1) ^ RotateBytes(y, 2) ^ RotateBytes(y, 3) ^ RotateBytes(y, 4) ^
         Spread<T>(0x63);
}

template <typename T>
inline T InvSubBytes(T x) {
  return Invert(static_cast<T>(RotateBytes(x, 1) ^ RotateBytes(x, 3) ^ RotateBytes(x, 6) ^
                               Spread<T>(0x05)));
}

// The state as 16 bytes, column by column (byte r + 4c is row r, column c).
using State = uint8_t[kAesBlockSize];

template <uint64_t (*Map)(uint64_t)>
inline void MapBytes(State s) {
  uint64_t half[2];
  memcpy(half, s, sizeof(half));
  half[0] = Map(half[0]);
  half[1] = Map(half[1]);
  memcpy(s, half, sizeof(half));
}

// Row r moves left by r columns (right, for the inverse).
inline void ShiftRows(State s, bool inverse) {
  State t;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      int from = inverse ? (c - r + 4) & 3 : (c + r) & 3;
      t[r + 4 * c] = s[r + 4 * from];
    }
  }
  memcpy(s, t, sizeof(t));
}

inline uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// A column as a word with row r in bits 8r..8r+7 (memory order on the
// little-endian hosts this runs on): rotating it right by 8 brings row r + 1
// into row r.
inline void MixColumns(State s, bool inverse) {
  for (int c = 0; c < 4; ++c) {
    uint32_t a;
    memcpy(&a, s + 4 * c, 4);
    uint32_t b;
    if (inverse) {
      uint32_t x2 = TimesX(a), x4 = TimesX(x2), x8 = TimesX(x4);
      uint32_t m9 = x8 ^ a, m11 = x8 ^ x2 ^ a, m13 = x8 ^ x4 ^ a, m14 = x8 ^ x4 ^ x2;
      b = m14 ^ Rotr(m11, 8) ^ Rotr(m13, 16) ^ Rotr(m9, 24);
    } else {
      uint32_t x2 = TimesX(a);
      b = x2 ^ Rotr(x2 ^ a, 8) ^ Rotr(a, 16) ^ Rotr(a, 24);
    }
    memcpy(s + 4 * c, &b, 4);
  }
}

inline void AddRoundKey(State s, const uint8_t* roundKey) {
  for (int i = 0; i < kAesBlockSize; ++i) s[i] ^= roundKey[i];
}

}  // namespace

void AesExpandKey(const uint8_t key[kAesKeySize], uint8_t roundKeys[kAesScheduleSize]) {
  memcpy(roundKeys, key, kAesKeySize);
  uint8_t rcon = 0x01;
  for (int at = kAesKeySize; at < kAesScheduleSize; at += 4) {
    uint8_t word[4];
    memcpy(word, roundKeys + at - 4, 4);
    if (at % kAesKeySize == 0) {
      // The same 64-bit S-box as the rounds (half of it idle): one copy of
      // that code in the module instead of two.
      uint8_t rotated[8] = {word[1], word[2], word[3], word[0]};
      uint64_t packed;
      memcpy(&packed, rotated, 8);
      packed = SubBytes(packed);
      memcpy(word, &packed, 4);
      word[0] ^= rcon;
      rcon = static_cast<uint8_t>((rcon << 1) ^ ((rcon >> 7) * 0x1B));
    }
    for (int i = 0; i < 4; ++i) roundKeys[at + i] = roundKeys[at - kAesKeySize + i] ^ word[i];
  }
}

void AesEncryptBlock(const uint8_t roundKeys[kAesScheduleSize], const uint8_t in[kAesBlockSize],
                     uint8_t out[kAesBlockSize]) {
  State s;
  memcpy(s, in, sizeof(s));
  AddRoundKey(s, roundKeys);
  for (int round = 1; round <= kAesRounds; ++round) {
    MapBytes<SubBytes<uint64_t>>(s);
    ShiftRows(s, false);
    if (round != kAesRounds) MixColumns(s, false);
    AddRoundKey(s, roundKeys + kAesBlockSize * round);
  }
  memcpy(out, s, sizeof(s));
  WipeSecret(s, sizeof(s));
}

void AesDecryptBlock(const uint8_t roundKeys[kAesScheduleSize], const uint8_t in[kAesBlockSize],
                     uint8_t out[kAesBlockSize]) {
  State s;
  memcpy(s, in, sizeof(s));
  AddRoundKey(s, roundKeys + kAesBlockSize * kAesRounds);
  for (int round = kAesRounds - 1; round >= 0; --round) {
    ShiftRows(s, true);
    MapBytes<InvSubBytes<uint64_t>>(s);
    AddRoundKey(s, roundKeys + kAesBlockSize * round);
    if (round != 0) MixColumns(s, true);
  }
  memcpy(out, s, sizeof(s));
  WipeSecret(s, sizeof(s));
}
