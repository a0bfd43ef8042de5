// Builds method-29 LZ streams for the decoder tests, one operation at a time,
// and keeps the output a correct decoder must produce from them.
//
// It is a tiny encoder without any search: the test says which literal,
// match, repeat or table change comes next. It keeps the state the format
// carries between operations (old distances, the last match, the low-bits
// repeat, the previous code lengths) and a 4 MB window of its own, which
// starts zero-filled and keeps its content across files like the decoder's.
//
// Asked for something the format cannot express (a symbol without a code, a
// length out of range), it stops the program: that is a fault of the test
// that asked. Used by the tests and by the benchmark.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace lzw {

#define LZW_REQUIRE(condition)                                                          \
  do {                                                                                  \
    if (!(condition)) {                                                                 \
      fprintf(stderr, "%s:%d: lz stream writer: %s\n", __FILE__, __LINE__, #condition); \
      abort();                                                                          \
    }                                                                                   \
  } while (0)

class BitWriter {
 public:
  // The low `bits` bits of value, most significant first.
  void Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) PutBit((value >> i) & 1);
  }
  void PutBit(uint32_t bit) {
    if (count_ % 8 == 0) bytes_.push_back('\0');
    if (bit) bytes_.back() = static_cast<char>(bytes_.back() | (0x80 >> (count_ % 8)));
    ++count_;
  }
  void AlignToByte() {
    while (count_ % 8) PutBit(0);
  }
  const std::string& Bytes() const { return bytes_; }
  size_t BitCount() const { return count_; }

 private:
  std::string bytes_;
  size_t count_ = 0;
};

struct Code {
  uint32_t bits = 0;
  int length = 0;  // 0: the symbol has no code
};

// The canonical code of a set of lengths: by length, then by symbol, each
// code one more than the one before, doubled when the length grows.
inline std::vector<Code> CanonicalCodes(const std::vector<uint8_t>& lengths) {
  std::vector<Code> codes(lengths.size());
  uint32_t next = 0;
  for (int length = 1; length <= 15; ++length) {
    for (size_t s = 0; s < lengths.size(); ++s) {
      if (lengths[s] == length) codes[s] = {next++, length};
    }
    next <<= 1;
  }
  return codes;
}

constexpr int kMain = 299, kDist = 60, kLow = 17, kLen = 28, kAll = 404;

// Every symbol of every table coded, with fixed lengths (9, 6, 5, 5).
inline std::vector<uint8_t> FlatLengths() {
  std::vector<uint8_t> l(kAll);
  for (int i = 0; i < kAll; ++i) l[i] = i < kMain ? 9 : i < kMain + kDist ? 6 : 5;
  return l;
}

// Random lengths of 1 to 15 for every symbol of one alphabet, a valid
// (possibly incomplete) prefix code: short and long codes alike.
inline std::vector<uint8_t> RandomCode(std::mt19937& rng, int size) {
  std::vector<uint8_t> t(size);
  int top = std::uniform_int_distribution<int>(4, 14)(rng);
  for (uint8_t& x : t) x = static_cast<uint8_t>(std::uniform_int_distribution<int>(1, top)(rng));
  auto kraft = [&t] {
    uint32_t sum = 0;
    for (uint8_t x : t) sum += 1u << (15 - x);
    return sum;
  };
  while (kraft() > (1u << 15)) {
    uint8_t& x = t[std::uniform_int_distribution<size_t>(0, t.size() - 1)(rng)];
    if (x < 15) ++x;
  }
  return t;
}

// RandomCode for each of the four tables.
inline std::vector<uint8_t> RandomLengths(std::mt19937& rng) {
  std::vector<uint8_t> l;
  for (int size : {kMain, kDist, kLow, kLen}) {
    std::vector<uint8_t> t = RandomCode(rng, size);
    l.insert(l.end(), t.begin(), t.end());
  }
  return l;
}

class LzStreamWriter {
 public:
  static constexpr uint32_t kWindow = 0x400000;

  LzStreamWriter() : window_(kWindow, 0) {
    for (int s = 0; s < 28; ++s) {
      lengthBits_[s] = s / 4 - 1 > 0 ? s / 4 - 1 : 0;
      lengthBase_[s] = s == 0 ? 0 : lengthBase_[s - 1] + (1u << lengthBits_[s - 1]);
    }
    int slot = 0;
    auto add = [&](int count, int bits) {
      for (int i = 0; i < count; ++i, ++slot) {
        distBits_[slot] = bits;
        distBase_[slot] = slot == 0 ? 0 : distBase_[slot - 1] + (1u << distBits_[slot - 1]);
      }
    };
    add(4, 0);
    for (int b = 1; b <= 15; ++b) add(2, b);
    add(14, 16);
    add(12, 18);
    StartFile(false);
  }

  // A new file: a fresh bit stream and expected output. Non-solid: the
  // decoder's positions, distances and previous lengths start over (the
  // window content stays).
  void StartFile(bool solid) {
    bits_ = BitWriter();
    output.clear();
    if (!solid) {
      pos_ = 0;
      for (uint32_t& d : old_) d = 0;
      repeatDist_ = repeatLen_ = 0;
      prev_.assign(kAll, 0);
    }
  }

  // A block header: bit 14 set when keepPrevious (lengths coded against
  // the previous set). codeLengthLengths: the 20 lengths of the code-length
  // code; useRuns: code repeated and zero lengths with symbols 16-19.
  void BlockHeader(const std::vector<uint8_t>& lengths, bool keepPrevious = false,
                   std::vector<uint8_t> codeLengthLengths = std::vector<uint8_t>(20, 5),
                   bool useRuns = false) {
    LZW_REQUIRE(lengths.size() == static_cast<size_t>(kAll));
    bits_.AlignToByte();
    bits_.Put(0, 1);
    bits_.Put(keepPrevious ? 1 : 0, 1);
    if (!keepPrevious) prev_.assign(kAll, 0);
    for (size_t i = 0; i < 20;) {
      uint8_t x = codeLengthLengths[i];
      size_t run = 0;
      while (i + run < 20 && codeLengthLengths[i + run] == 0) ++run;
      if (x == 0 && run >= 3) {
        size_t n = run > 17 ? 17 : run;
        bits_.Put(15, 4);
        bits_.Put(static_cast<uint32_t>(n - 2), 4);
        i += n;
      } else if (x == 15) {
        bits_.Put(15, 4);
        bits_.Put(0, 4);
        ++i;
      } else {
        bits_.Put(x, 4);
        ++i;
      }
    }
    std::vector<Code> cl = CanonicalCodes(codeLengthLengths);
    auto put = [&](uint32_t y) {
      LZW_REQUIRE(cl[y].length != 0);
      bits_.Put(cl[y].bits, cl[y].length);
    };
    for (int i = 0; i < kAll;) {
      int zeros = 0, same = 0;
      while (i + zeros < kAll && lengths[i + zeros] == 0) ++zeros;
      while (i > 0 && i + same < kAll && lengths[i + same] == lengths[i - 1]) ++same;
      if (useRuns && zeros >= 11) {
        int n = zeros > 138 ? 138 : zeros;
        put(19);
        bits_.Put(static_cast<uint32_t>(n - 11), 7);
        i += n;
      } else if (useRuns && zeros >= 3) {
        put(18);
        bits_.Put(static_cast<uint32_t>(zeros > 10 ? 7 : zeros - 3), 3);
        i += zeros > 10 ? 10 : zeros;
      } else if (useRuns && same >= 11) {
        int n = same > 138 ? 138 : same;
        put(17);
        bits_.Put(static_cast<uint32_t>(n - 11), 7);
        i += n;
      } else if (useRuns && same >= 3) {
        put(16);
        bits_.Put(static_cast<uint32_t>(same > 10 ? 7 : same - 3), 3);
        i += same > 10 ? 10 : same;
      } else {
        put((lengths[i] - prev_[i]) & 15);
        ++i;
      }
    }
    prev_ = lengths;
    main_ = CanonicalCodes({lengths.begin(), lengths.begin() + kMain});
    dist_ = CanonicalCodes({lengths.begin() + kMain, lengths.begin() + kMain + kDist});
    low_ =
        CanonicalCodes({lengths.begin() + kMain + kDist, lengths.begin() + kMain + kDist + kLow});
    len_ = CanonicalCodes({lengths.begin() + kMain + kDist + kLow, lengths.end()});
    lastLow_ = lowRepeat_ = 0;
  }

  void Literal(uint8_t b) {
    Symbol(main_, b);
    Put(b);
  }
  void Literals(const std::string& s) {
    for (char c : s) Literal(static_cast<uint8_t>(c));
  }

  // A long match (symbols 271-298) of the full length, distance bonus
  // included. lowRepeat: send the low-distance repeat symbol 16 (the low
  // bits must equal the previous ones).
  void LongMatch(uint32_t length, uint32_t distance, bool lowRepeat = false) {
    uint32_t coded = length - (distance >= 0x2000) - (distance >= 0x40000);
    LZW_REQUIRE(coded >= 3u);
    LZW_REQUIRE(coded <= 258u);
    int k = 27;
    while (lengthBase_[k] + 3 > coded) --k;
    Symbol(main_, 271 + k);
    bits_.Put(coded - 3 - lengthBase_[k], lengthBits_[k]);
    Distance(distance, lowRepeat);
    Push(distance);
    repeatDist_ = distance;
    repeatLen_ = length;
    Copy(length, distance);
  }
  // Length 2 at distance 1 to 256 (symbols 263-270).
  void ShortMatch(uint32_t distance) {
    static const uint32_t base[8] = {0, 4, 8, 16, 32, 64, 128, 192};
    static const int bits[8] = {2, 2, 3, 4, 5, 6, 6, 6};
    LZW_REQUIRE(distance >= 1u);
    LZW_REQUIRE(distance <= 256u);
    int k = 7;
    while (base[k] + 1 > distance) --k;
    Symbol(main_, 263 + k);
    bits_.Put(distance - 1 - base[k], bits[k]);
    Push(distance);
    repeatDist_ = distance;
    repeatLen_ = 2;
    Copy(2, distance);
  }
  // Old distance k (symbols 259-262), length 2 to 257.
  void OldDistance(int k, uint32_t length) {
    LZW_REQUIRE(length >= 2u);
    LZW_REQUIRE(length <= 257u);
    Symbol(main_, 259 + k);
    int t = 27;
    while (lengthBase_[t] + 2 > length) --t;
    Symbol(len_, t);
    bits_.Put(length - 2 - lengthBase_[t], lengthBits_[t]);
    uint32_t d = old_[k];
    for (int i = k; i > 0; --i) old_[i] = old_[i - 1];
    old_[0] = d;
    repeatDist_ = d;
    repeatLen_ = length;
    Copy(length, d);
  }
  // Symbol 258: the last match again.
  void Repeat() {
    Symbol(main_, 258);
    if (repeatLen_ != 0) Copy(repeatLen_, repeatDist_);
  }
  // Symbol 256 and the two bits that end the file: 0 0 keeps the tables
  // for the next solid file, 0 1 makes it start with a block header.
  void EndFile(bool keepTables) {
    Symbol(main_, 256);
    bits_.Put(0, 1);
    bits_.Put(keepTables ? 0 : 1, 1);
  }
  // Symbol 256 and bit 1: a block header follows in the same file.
  void NewBlock(const std::vector<uint8_t>& lengths, bool keepPrevious = false) {
    Symbol(main_, 256);
    bits_.Put(1, 1);
    BlockHeader(lengths, keepPrevious);
  }
  void MainSymbol(uint32_t s) { Symbol(main_, s); }
  void Raw(uint32_t value, int bits) { bits_.Put(value, bits); }
  void AlignToByte() { bits_.AlignToByte(); }

  // d, or a distance of the same slot whose low bits equal the previous ones
  // when the decoder repeats them now (or when sameLow asks for it).
  uint32_t SendableDistance(uint32_t d, bool sameLow = false) const {
    int slot = 59;
    while (distBase_[slot] + 1 > d) --slot;
    if (slot <= 9 || (lowRepeat_ == 0 && !sameLow)) return d;
    uint32_t extra = d - 1 - distBase_[slot];
    return distBase_[slot] + 1 + ((extra & ~15u) | lastLow_);
  }
  bool LowBitsRepeating() const { return lowRepeat_ > 0; }

  const std::string& Bytes() const { return bits_.Bytes(); }
  size_t BitCount() const { return bits_.BitCount(); }
  // The decoder's fill position after what was written.
  uint32_t Position() const { return pos_; }
  uint32_t LastLowBits() const { return lastLow_; }

  std::string output;  // what the current file decodes to

 private:
  void Symbol(const std::vector<Code>& codes, uint32_t s) {
    LZW_REQUIRE(s < codes.size());
    LZW_REQUIRE(codes[s].length != 0);
    bits_.Put(codes[s].bits, codes[s].length);
  }
  void Distance(uint32_t d, bool lowRepeat) {
    LZW_REQUIRE(d >= 1u);
    LZW_REQUIRE(d <= kWindow);
    int slot = 59;
    while (distBase_[slot] + 1 > d) --slot;
    Symbol(dist_, slot);
    uint32_t extra = d - 1 - distBase_[slot];
    int b = distBits_[slot];
    if (b == 0) return;
    if (slot <= 9) {
      bits_.Put(extra, b);
      return;
    }
    if (b > 4) bits_.Put(extra >> 4, b - 4);
    uint32_t low = extra & 15;
    if (lowRepeat_ > 0) {
      LZW_REQUIRE(low == lastLow_);
      LZW_REQUIRE(!(lowRepeat));
      --lowRepeat_;
    } else if (lowRepeat) {
      LZW_REQUIRE(low == lastLow_);
      Symbol(low_, 16);
      lowRepeat_ = 15;
    } else {
      Symbol(low_, low);
      lastLow_ = low;
    }
  }
  void Push(uint32_t d) {
    for (int i = 3; i > 0; --i) old_[i] = old_[i - 1];
    old_[0] = d;
  }
  void Put(uint8_t b) {
    window_[pos_] = b;
    pos_ = (pos_ + 1) % kWindow;
    output += static_cast<char>(b);
  }
  void Copy(uint32_t length, uint32_t distance) {
    for (uint32_t i = 0; i < length; ++i)
      Put(window_[(pos_ + kWindow - distance % kWindow) % kWindow]);
  }

  BitWriter bits_;
  std::vector<uint8_t> window_;
  uint32_t pos_ = 0;
  uint32_t old_[4] = {};
  uint32_t repeatDist_ = 0, repeatLen_ = 0;
  uint32_t lastLow_ = 0, lowRepeat_ = 0;
  std::vector<uint8_t> prev_;
  std::vector<Code> main_, dist_, low_, len_;
  uint32_t lengthBase_[28], distBase_[60];
  int lengthBits_[28], distBits_[60];
};

}  // namespace lzw
