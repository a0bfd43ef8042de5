// A slow, plain LZ decoder to hold the fast one against: no bit accumulator,
// no look-up tables, no wide copies, every window index masked, every table
// derived from its rule here rather than taken from the product's headers.
// Same behaviour by definition: same output, same flushes, same stop, same
// state left for the next solid file.
//
// Conventions it shares with the product (they are choices, not accidents):
// bytes past the valid input read as zero; the window starts zero-filled; a
// code-length repeat with nothing before it ends the block header as damaged;
// a copy that would reach unwritten data flushes first.
//
// Filter records are read here, bit by bit, and handed to the product's
// filter queue, whose flush then writes through this decoder's window: the
// queue and the filter machine are checked on their own (their tests and
// the golden archives), so that this decoder holds the LZ decoding against
// the fast one also where a stream carries filters.
//
// PPM blocks: the header, the range decoder and the escape codes are its
// own, plainly; the model is the product's (PpmModel, held against an
// independent encoder by tests/tools/ppm_bitexact.py), driven through its
// decoding walk by this decoder's own range decoder.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "unpack/filter_queue.h"
#include "unpack/ppm_decode_symbol.h"
#include "unpack/unpack_io.h"

// One object decodes a sequence of files: Decompress is called once per file, and the window,
// recent distances, code lengths, filters and PPM model it keeps are what a solid file continues
// from.
class ReferenceLzDecoder {
 public:
  // The distance slots add up to 60: 4 with no extra bits, two each with 1 to 15 bits, 14 with 16
  // and 12 with 18. Each base is the previous base plus 2 to the previous slot's bits, so slots 4
  // to 7 start at 4, 6, 8 and 12.
  explicit ReferenceLzDecoder(UnpackIo& io)
      : io_(io), window_(kWindow, 0), buffer_(kBuffer, 0), filterWindow_(*this) {
    int slot = 0;
    auto addSlots = [&](int count, int bits) {
      for (int i = 0; i < count; ++i, ++slot) {
        distBits_[slot] = bits;
        distBase_[slot] = slot == 0 ? 0 : distBase_[slot - 1] + (1u << distBits_[slot - 1]);
      }
    };
    addSlots(4, 0);
    for (int bits = 1; bits <= 15; ++bits) addSlots(2, bits);
    addSlots(14, 16);
    addSlots(12, 18);
    // Length slots 0 to 7 take no extra bits, and each later group of four takes one bit more, up
    // to 5 for slots 24 to 27; the bases run 0 to 8, then 10, 12, 14 and 16.
    for (int s = 0; s < 28; ++s) {
      lengthBits_[s] = s / 4 - 1 > 0 ? s / 4 - 1 : 0;
      lengthBase_[s] = s == 0 ? 0 : lengthBase_[s - 1] + (1u << lengthBits_[s - 1]);
    }
    // Tables built from all-zero lengths have every symbol entry zeroed, so a decode before any
    // header has been read returns symbol 0 and never reads unset table entries.
    std::vector<uint8_t> none(404, 0);
    Build(none.data(), 299, &main_);
    Build(none.data(), 60, &dist_);
    Build(none.data(), 17, &low_);
    Build(none.data(), 28, &len_);
    Build(none.data(), 20, &codeLen_);
  }

  // Output past destSize is dropped; once writtenSize goes beyond it, decoding stops at the next
  // flush.
  int64_t destSize = 0;

  // Only versions 29 and 36 are handled; any other version leaves state and output untouched. A
  // solid call keeps the window, distances, tables and filters of the previous call, but the input
  // buffer always starts empty.
  void Decompress(int version, bool solid) {
    if (version != 29 && version != 36) return;
    if (!solid) {
      tablesValid = false;
      memset(oldDist, 0, sizeof(oldDist));
      repeatDistance = repeatLength = 0;
      memset(prevLengths_, 0, sizeof(prevLengths_));
      fillPos = writePos = 0;
      filters_.ResetFilters();
      ppmEscape = 2;
    }
    position = bitOffset = dataEnd = refillBorder = 0;
    writtenSize = 0;
    if (!Refill()) return;
    // A solid file reuses the previous tables unless the end of the previous file marked them
    // invalid.
    if ((!solid || !tablesValid) && !ReadBlockHeader()) return;
    for (;;) {
      // Literals and PPM bytes advance fillPos without masking, so it is wrapped here once per
      // symbol.
      fillPos &= kMask;
      if (position > refillBorder && !Refill()) break;
      // The room left before the unflushed data is (writePos - fillPos) masked, and equal
      // positions mean everything is already flushed. With writePos 0x64 and fillPos 0x3FFFC0 the
      // room is 164 bytes, under 260, so the window is flushed first.
      if (((writePos - fillPos) & kMask) < 260 && writePos != fillPos) {
        Flush();
        // Returning here skips the final flush, because the output limit has been passed.
        if (writtenSize > destSize) return;
      }
      // kPpmLeave falls through to the final flush; kPpmLimit returns without it, like a copy
      // whose flush passed destSize.
      if (ppmBlock) {
        const PpmStepEnd end = PpmStep();
        if (end == kPpmGoOn) continue;
        if (end == kPpmLeave) break;
        return;
      }
      // Main symbols: below 256 a literal, 256 block end, 257 filter record, 258 repeats the last
      // copy, 259 to 262 reuse a recent distance, 263 to 270 give short two-byte copies, and 271
      // and up give a length slot followed by a distance slot.
      uint32_t s = Decode(main_);
      if (s < 256) {
        window_[fillPos] = static_cast<uint8_t>(s);
        fillPos += 1;
      } else if (s == 256) {
        if (!HandleBlockEnd()) break;
      } else if (s == 257) {
        if (!ReadFilterRecord()) break;
      } else if (s == 258) {
        // Before any copy repeatLength is 0, and the symbol does nothing.
        if (repeatLength != 0 && !Copy(repeatLength, repeatDistance)) return;
      } else if (s <= 262) {
        // The chosen distance moves to the front: with k 2, the list a b c d becomes c a b d.
        uint32_t k = s - 259;
        uint32_t d = oldDist[k];
        for (uint32_t i = k; i > 0; --i) oldDist[i] = oldDist[i - 1];
        oldDist[0] = d;
        uint32_t t = Decode(len_);
        // Example: t 9 gives base 10, plus 2, plus one extra bit, so a length of 12 or 13.
        uint32_t length = lengthBase_[t] + 2;
        if (lengthBits_[t] != 0) length += ReadBits(lengthBits_[t]);
        repeatDistance = d;
        repeatLength = length;
        if (!Copy(length, d)) return;
      } else if (s <= 270) {
        static const uint32_t shortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
        static const int shortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};
        uint32_t k = s - 263;
        // Example: s 264 gives k 1, so the base 4 plus 1 plus two bits, a distance from 5 to 8.
        uint32_t d = shortBase[k] + 1 + ReadBits(shortBits[k]);
        Push(d);
        repeatDistance = d;
        repeatLength = 2;
        if (!Copy(2, d)) return;
      } else {
        uint32_t k = s - 271;
        uint32_t length = lengthBase_[k] + 3;
        if (lengthBits_[k] != 0) length += ReadBits(lengthBits_[k]);
        uint32_t slot = Decode(dist_);
        uint32_t d = distBase_[slot] + 1;
        int b = distBits_[slot];
        // Slots up to 9 read all their extra bits directly. Above slot 9, all but the low 4 bits
        // are read directly and shifted up, and the low 4 bits come from the low_ table or a
        // repeat. Slots 10 and 11 have exactly 4 bits, so they read none directly.
        if (b > 0 && slot <= 9) d += ReadBits(b);
        if (b > 0 && slot > 9) {
          if (b > 4) d += ReadBits(b - 4) << 4;
          if (lowBitsRepeat > 0) {
            --lowBitsRepeat;
            d += lastLowBits;
          } else {
            uint32_t l = Decode(low_);
            // Symbol 16 reuses lastLowBits for this distance and for the next 15 distances that
            // need low bits.
            if (l == 16) {
              lowBitsRepeat = 15;
              d += lastLowBits;
            } else {
              d += l;
              lastLowBits = l;
            }
          }
        }
        // Far copies get longer: a length-slot-0 copy of 3 becomes 4 at distance 0x2000 and 5 at
        // distance 0x40000.
        if (d >= 0x2000) {
          length += 1;
          if (d >= 0x40000) length += 1;
        }
        Push(d);
        repeatDistance = d;
        repeatLength = length;
        if (!Copy(length, d)) return;
      }
    }
    // Reached on a block end without new tables, a failed refill or header, or a PPM leave.
    Flush();
  }

  // State, for comparisons.
  bool tablesValid = false;
  // Most recent first; Push and the rotation for symbols 259 to 262 both keep four entries.
  uint32_t oldDist[4] = {};
  uint32_t repeatDistance = 0, repeatLength = 0;
  uint32_t fillPos = 0, writePos = 0;
  // position indexes bytes in buffer_, and bitOffset counts the 0 to 7 bits already used in that
  // byte. refillBorder is dataEnd minus 30; once position passes it, the main loop refills.
  int32_t position = 0, bitOffset = 0, dataEnd = 0, refillBorder = 0;
  int64_t writtenSize = 0;
  // lowBitsRepeat counts the remaining distances that reuse lastLowBits after a symbol 16.
  uint32_t lastLowBits = 0, lowBitsRepeat = 0;
  bool ppmBlock = false;
  // The PPM symbol that introduces escape codes; a PPM header with flag 0x40 replaces it, and only
  // a non-solid start resets it to 2.
  uint32_t ppmEscape = 2;
  const std::vector<uint8_t>& Window() const { return window_; }

 private:
  // The carry-less range decoder of PPM blocks, over ReadInputByte.
  struct PpmCoder {
    // Set by ReadPpmHeader before the first decode.
    ReferenceLzDecoder* d;
    uint32_t low = 0, code = 0, range = 0;
    // Divides range by total and leaves it divided, so the Decode for the same symbol must come
    // next. An all-ones result flags a zero total or a range that divided down to zero.
    uint32_t GetThreshold(uint32_t total) {
      if (total == 0) return 0xFFFFFFFF;
      range /= total;
      if (range == 0) return 0xFFFFFFFF;
      return (code - low) / range;
    }
    // start and size are counts in units of the range divided by GetThreshold.
    void Decode(uint32_t start, uint32_t size) {
      low += start * range;
      range *= size;
      Normalize();
    }
    // Decodes a two-way choice whose first outcome takes size0 of total; returns -1 when the
    // divided range is zero.
    int DecodeBit(uint32_t size0, uint32_t total) {
      range /= total;
      if (range == 0) return -1;
      int bit = (code - low) / range >= size0;
      if (bit) {
        low += size0 * range;
        range *= total - size0;
      } else {
        range *= size0;
      }
      Normalize();
      return bit;
    }
    // Shifts in input bytes while the top bytes of low and low+range agree. When they differ, it
    // returns if range is at least 2^15; otherwise it cuts range to (0 - low) & 0x7FFF and shifts,
    // and a cut to zero stops without reading.
    void Normalize() {
      while (range != 0) {
        bool narrow = (low ^ (low + range)) >= (1u << 24);
        if (narrow && range >= (1u << 15)) return;
        if (narrow) {
          range = (0u - low) & 0x7FFF;
          if (range == 0) return;
        }
        code = code << 8 | d->ReadInputByte();
        range <<= 8;
        low <<= 8;
      }
    }
  };

  // Refills once position passes kBuffer minus 30; bytes past the data read as zero through Byte.
  uint32_t ReadInputByte() {
    if (position > kBuffer - 30) Refill();
    uint32_t b = Byte(position);
    position += 1;
    return b;
  }

  // Flag 0x20 starts a new model and is followed by its memory size byte, and 0x40 by a new escape
  // symbol; without 0x20, the model of an earlier PPM block must still have memory. Four bytes
  // then seed the range decoder's code.
  bool ReadPpmHeader() {
    uint32_t flags = ReadInputByte();
    uint32_t mb = 0;
    if (flags & 0x20) {
      mb = ReadInputByte();
    } else if (!ppm_.HasMemory()) {
      return false;
    }
    if (flags & 0x40) ppmEscape = ReadInputByte();
    coder_.d = this;
    coder_.low = coder_.code = 0;
    coder_.range = 0xFFFFFFFF;
    for (int i = 0; i < 4; ++i) coder_.code = coder_.code << 8 | ReadInputByte();
    if (flags & 0x20) {
      // Orders above 16 are stretched by 3: low bits 17 give order 18, then 16 + 2*3 = 22. Order
      // 1, from low bits 0, releases the model and fails the header.
      int order = (flags & 0x1F) + 1;
      if (order > 16) order = 16 + (order - 16) * 3;
      if (order == 1) {
        ppm_.Release();
        return false;
      }
      // The memory is (mb + 1) MiB: mb 0 gives 1 << 20 bytes.
      ppm_.Allocate((mb + 1) << 20);
      ppm_.Start(order);
    }
    return ppm_.Ready();
  }

  bool ReadPpmFilterRecord() {
    int flags = ppm_.DecodeSymbol(coder_);
    if (flags < 0) return false;
    // The same length coding as ReadFilterRecord, with every byte read as a PPM symbol: low bits 6
    // give 7 plus the next symbol, and low bits 7 give a 16-bit length, high symbol first.
    uint32_t length = (static_cast<uint32_t>(flags) & 7) + 1;
    if (length == 7) {
      int more = ppm_.DecodeSymbol(coder_);
      if (more < 0) return false;
      length = static_cast<uint32_t>(more) + 7;
    } else if (length == 8) {
      int high = ppm_.DecodeSymbol(coder_);
      int low = high < 0 ? -1 : ppm_.DecodeSymbol(coder_);
      if (low < 0) return false;
      length = static_cast<uint32_t>(high << 8 | low);
    }
    std::vector<uint8_t> bytes(length);
    for (uint8_t& b : bytes) {
      int x = ppm_.DecodeSymbol(coder_);
      if (x < 0) return false;
      b = static_cast<uint8_t>(x);
    }
    return filters_.ParseFilterRecord(static_cast<uint32_t>(flags), bytes.data(), length,
                                      fillPos & kMask, writePos);
  }

  enum PpmStepEnd { kPpmGoOn, kPpmLeave, kPpmLimit };
  // After the escape symbol, 0 reads a new block header, 2 or a failed decode ends, 3 reads a
  // filter record, 4 a long copy and 5 a run at distance 1; any other code, 1 included, writes the
  // escape symbol as a literal.
  PpmStepEnd PpmStep() {
    int c = ppm_.DecodeSymbol(coder_);
    if (c < 0) return kPpmLeave;
    if (static_cast<uint32_t>(c) != ppmEscape) {
      window_[fillPos] = static_cast<uint8_t>(c);
      fillPos += 1;
      return kPpmGoOn;
    }
    int n = ppm_.DecodeSymbol(coder_);
    if (n == 0) return ReadBlockHeader() ? kPpmGoOn : kPpmLeave;
    if (n == -1 || n == 2) return kPpmLeave;
    if (n == 3) return ReadPpmFilterRecord() ? kPpmGoOn : kPpmLeave;
    if (n == 4) {
      int b[4];
      for (int& x : b) {
        x = ppm_.DecodeSymbol(coder_);
        if (x < 0) return kPpmLeave;
      }
      // Three symbols give the distance minus 2 and the fourth gives the length minus 32, so 0, 1,
      // 0, 0 copies 32 bytes from 258 back.
      uint32_t distance = static_cast<uint32_t>(b[0] << 16 | b[1] << 8 | b[2]);
      return Copy(static_cast<uint32_t>(b[3]) + 32, distance + 2) ? kPpmGoOn : kPpmLimit;
    }
    if (n == 5) {
      int x = ppm_.DecodeSymbol(coder_);
      if (x < 0) return kPpmLeave;
      // A run repeats the last byte x + 4 times.
      return Copy(static_cast<uint32_t>(x) + 4, 1) ? kPpmGoOn : kPpmLimit;
    }
    window_[fillPos] = static_cast<uint8_t>(ppmEscape);
    fillPos += 1;
    return kPpmGoOn;
  }

  // A 4 MiB window; positions are reduced with kMask, so every index wraps.
  static constexpr uint32_t kWindow = 0x400000, kMask = kWindow - 1;
  static constexpr int kBuffer = 32768;

  // A canonical code: limit[l] is the first left-justified 16-bit value too long for length l,
  // first[l] is where the symbols of length l start, and symbols lists them by length, then by
  // value.
  struct Table {
    uint32_t count;
    uint32_t limit[16];
    uint32_t first[16];
    uint32_t symbols[299];
  };

  // Example with lengths 1, 2, 2: limit[1] is 0x8000, limit[2] would be 0x10000 and is capped at
  // 0xFFFF, first[1] is 0 and first[2] is 1.
  static void Build(const uint8_t* lengths, int count, Table* t) {
    uint32_t n[16] = {};
    for (uint32_t& s : t->symbols) s = 0;
    // Lengths are masked to 4 bits, and length 0 marks an unused symbol that gets no code.
    for (int i = 0; i < count; ++i) n[lengths[i] & 15] += 1;
    n[0] = 0;
    uint32_t next[16];
    t->limit[0] = 0;
    t->first[0] = 0;
    next[0] = 0;
    uint32_t codes = 0;
    for (int l = 1; l <= 15; ++l) {
      codes = 2 * (codes + n[l]);
      t->limit[l] = codes << (15 - l);
      if (t->limit[l] > 0xFFFF) t->limit[l] = 0xFFFF;
      t->first[l] = t->first[l - 1] + n[l - 1];
      next[l] = t->first[l];
    }
    for (int i = 0; i < count; ++i) {
      if (lengths[i] != 0) t->symbols[next[lengths[i] & 15]++] = static_cast<uint32_t>(i);
    }
    t->count = static_cast<uint32_t>(count);
  }

  // Outside the buffered data, negative offsets included, input reads as zero.
  uint32_t Byte(int32_t i) const { return i >= 0 && i < dataEnd ? buffer_[i] : 0; }
  // Takes the next 16 bits, most significant first, from three bytes; with bitOffset 3 the 24-bit
  // value is shifted right by 5.
  uint32_t Peek16() const {
    uint32_t three = Byte(position) << 16 | Byte(position + 1) << 8 | Byte(position + 2);
    return (three >> (8 - bitOffset)) & 0xFFFF;
  }
  void Skip(int n) {
    bitOffset += n;
    position += bitOffset / 8;
    bitOffset %= 8;
  }
  // n is at most 16, the width Peek16 holds.
  uint32_t ReadBits(int n) {
    uint32_t v = Peek16() >> (16 - n);
    Skip(n);
    return v;
  }
  // Finds the shortest length whose limit is above the peeked bits. In the example above, 0x4000
  // decodes with length 1 to index 0, and 0xC000 with length 2 to index 1 + 1 = 2. An index past
  // count gives symbols[0].
  uint32_t Decode(const Table& t) {
    uint32_t v = Peek16() & 0xFFFE;
    int l = 1;
    while (l < 15 && !(v < t.limit[l])) ++l;
    Skip(l);
    uint32_t index = t.first[l] + ((v - t.limit[l - 1]) >> (16 - l));
    if (index >= t.count) index = 0;
    return t.symbols[index];
  }

  // Fails only when position has already run past dataEnd. The unread tail moves to the front only
  // once more than 16384 bytes are used, and reads ask for whole multiples of 16 bytes. A count
  // outside -1 to want counts as an error, while 0 at the end of the input still succeeds.
  bool Refill() {
    int32_t remaining = dataEnd - position;
    if (remaining < 0) return false;
    if (position > 16384) {
      memmove(buffer_.data(), buffer_.data() + position, static_cast<size_t>(remaining));
      position = 0;
      dataEnd = remaining;
    }
    bool ok = true;
    int want = (kBuffer - dataEnd) / 16 * 16;
    if (want > 0) {
      int n = io_.ReadPacked(buffer_.data() + dataEnd, want);
      if (n > want || n < -1) n = -1;
      if (n > 0) dataEnd += n;
      ok = n != -1;
    }
    refillBorder = dataEnd - 30;
    return ok;
  }

  // Headers start on a byte boundary. The first bit selects PPM; otherwise a set second bit keeps
  // the old lengths as the base for the deltas, and a clear one zeroes them.
  bool ReadBlockHeader() {
    if (position > dataEnd - 25 && !Refill()) return false;
    Skip((8 - bitOffset) & 7);
    uint32_t v = Peek16();
    ppmBlock = (v & 0x8000) != 0;
    if (ppmBlock) return ReadPpmHeader();
    lastLowBits = 0;
    lowBitsRepeat = 0;
    if (!(v & 0x4000)) memset(prevLengths_, 0, sizeof(prevLengths_));
    Skip(2);
    uint8_t cl[20];
    // Twenty 4-bit lengths of the code-length code: 15 followed by 0 gives a length of 15, and 15
    // followed by z from 1 to 15 gives z + 2 zeros, so 15, 3 gives five zeros.
    for (int i = 0; i < 20;) {
      uint32_t x = ReadBits(4);
      if (x != 15) {
        cl[i++] = static_cast<uint8_t>(x);
      } else {
        uint32_t z = ReadBits(4);
        if (z == 0) {
          cl[i++] = 15;
        } else {
          for (uint32_t k = 0; k < z + 2 && i < 20; ++k) cl[i++] = 0;
        }
      }
    }
    Build(cl, 20, &codeLen_);
    uint8_t fresh[404];
    for (int i = 0; i < 404;) {
      if (position > dataEnd - 5 && !Refill()) return false;
      uint32_t y = Decode(codeLen_);
      if (y <= 15) {
        // Lengths are deltas modulo 16 from the previous header's lengths: a previous 14 and
        // symbol 5 give 3.
        fresh[i] = static_cast<uint8_t>((y + prevLengths_[i]) & 15);
        i += 1;
      } else if (y == 16 || y == 17) {
        // 16 repeats the previous length 3 to 10 times and 17 repeats it 11 to 138 times; 18 and
        // 19 write zeros in the same counts. A repeat at position 0 fails the header.
        uint32_t n = y == 16 ? ReadBits(3) + 3 : ReadBits(7) + 11;
        if (i == 0) return false;
        for (; n > 0 && i < 404; --n, ++i) fresh[i] = fresh[i - 1];
      } else {
        uint32_t n = y == 18 ? ReadBits(3) + 3 : ReadBits(7) + 11;
        for (; n > 0 && i < 404; --n, ++i) fresh[i] = 0;
      }
    }
    tablesValid = true;
    // A header that ran past the buffered data leaves the previous tables in place.
    if (position > dataEnd) return false;
    // The 404 lengths split into 299 main, 60 distance, 17 low-bit and 28 length symbols.
    Build(fresh, 299, &main_);
    Build(fresh + 299, 60, &dist_);
    Build(fresh + 359, 17, &low_);
    Build(fresh + 376, 28, &len_);
    // Kept as the base for the next header's deltas, also across solid files.
    memcpy(prevLengths_, fresh, sizeof(fresh));
    return true;
  }

  // A set first bit means new tables follow, and decoding goes on. Otherwise the file ends, and a
  // set second bit makes the next solid file read a new header.
  bool HandleBlockEnd() {
    uint32_t v = Peek16();
    if (v & 0x8000) {
      Skip(1);
      tablesValid = false;
      return ReadBlockHeader();
    }
    Skip(2);
    tablesValid = !(v & 0x4000);
    return false;
  }

  void Push(uint32_t d) {
    oldDist[3] = oldDist[2];
    oldDist[2] = oldDist[1];
    oldDist[1] = oldDist[0];
    oldDist[0] = d;
  }

  // False when the flush before the copy ended the file.
  bool Copy(uint32_t length, uint32_t distance) {
    uint32_t room = (writePos - fillPos) & kMask;
    // Flushes first when the copy would reach data that has not been flushed yet.
    if (writePos != fillPos && length >= room) {
      Flush();
      if (writtenSize > destSize) return false;
    }
    uint32_t src = fillPos - distance;
    for (uint32_t i = 0; i < length; ++i) {
      window_[fillPos] = window_[src & kMask];
      fillPos = (fillPos + 1) & kMask;
      src += 1;
    }
    return true;
  }

  // Flag low bits 0 to 5 give lengths 1 to 6; 6 gives 7 plus a byte, and 7 gives a 16-bit length.
  bool ReadFilterRecord() {
    uint32_t flags = ReadBits(8);
    uint32_t length = (flags & 7) + 1;
    if (length == 7) length = ReadBits(8) + 7;
    else if (length == 8) length = ReadBits(16);
    std::vector<uint8_t> bytes(length);
    for (uint32_t i = 0; i < length; ++i) {
      // A failed refill aborts only while bytes after this one are still needed; the last byte may
      // come from the zeros read past the data.
      if (position >= dataEnd - 1 && !Refill() && i + 1 < length) return false;
      bytes[i] = static_cast<uint8_t>(ReadBits(8));
    }
    return filters_.ParseFilterRecord(flags, bytes.data(), length, fillPos & kMask, writePos);
  }

  // While filters are pending, the queue decides what is written, through filterWindow_'s
  // callbacks.
  void Flush() {
    if (filters_.HasPending()) {
      filters_.Flush(filterWindow_);
      return;
    }
    PlainFlush();
  }
  // When fillPos has wrapped behind writePos, the tail of the window is written first, then its
  // start.
  void PlainFlush() {
    if (fillPos < writePos) {
      Write(writePos, kWindow - writePos);
      Write(0, fillPos);
    } else {
      Write(writePos, fillPos - writePos);
    }
    writePos = fillPos;
  }
  // writtenSize grows by the full n even when the write is clipped, so it can pass destSize: with
  // destSize 10, writtenSize 8 and n 5, two bytes are written and writtenSize becomes 13, which
  // stops decoding.
  void Write(uint32_t start, uint32_t n) {
    if (writtenSize >= destSize) return;
    int64_t take = n;
    if (take > destSize - writtenSize) take = destSize - writtenSize;
    if (take > 0) io_.WriteUnpacked(window_.data() + start, static_cast<size_t>(take));
    writtenSize += n;
  }

  // The window as the filter queue's flush sees it.
  class QueueWindow final : public FilterWindow {
   public:
    explicit QueueWindow(ReferenceLzDecoder& d) : d_(d) {}
    const uint8_t* Data() const override { return d_.window_.data(); }
    uint32_t FillPos() const override { return d_.fillPos & kMask; }
    uint32_t WritePos() const override { return d_.writePos; }
    int64_t WrittenSize() const override { return d_.writtenSize; }
    // An end below start means the span wraps past the end of the window.
    void WriteWindowSpan(uint32_t start, uint32_t end) override {
      if (end < start) {
        d_.Write(start, kWindow - start);
        d_.Write(0, end);
      } else {
        d_.Write(start, end - start);
      }
    }
    // Filtered output does not go through Write, so destSize does not clip it.
    void WriteFiltered(const uint8_t* data, uint32_t size) override {
      if (size != 0) d_.io_.WriteUnpacked(data, size);
      d_.writtenSize += size;
    }
    void SetWritePos(uint32_t position) override { d_.writePos = position; }

   private:
    ReferenceLzDecoder& d_;
  };

  UnpackIo& io_;
  std::vector<uint8_t> window_;
  std::vector<uint8_t> buffer_;
  // Zero until a header is read; a non-solid start, or a header with the keep bit clear, resets
  // it.
  uint8_t prevLengths_[404] = {};
  Table main_, dist_, low_, len_, codeLen_;
  uint32_t distBase_[60] = {};
  int distBits_[60] = {};
  uint32_t lengthBase_[28] = {};
  int lengthBits_[28] = {};
  FilterQueue filters_;
  // Holds a reference back to this object and reads its members only when the queue calls it.
  QueueWindow filterWindow_;
  PpmModel ppm_;
  // low, code and range persist between PPM steps, and each PPM header seeds them again.
  PpmCoder coder_;
};
