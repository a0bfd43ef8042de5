/*
 * Decodes the two Unicode name forms into UTF-16 buffers. DecodeCompactName reads flag bytes two
 * bits at a time. Each pair chooses how the next output units are built: from encoded bytes, from
 * the high byte held in encoded[0], or from the narrow name at the same output position.
 * EncodedReader stops it at the end of the encoded data. DecodeUtf8 converts one sequence at a
 * time and emits surrogate pairs above U+FFFF.
 */
#include "archive/unicode_names.h"

namespace {

// The operations selected by the top two flag bits.
enum CompactOp { kLowByte = 0, kHighAndLowByte = 1, kFullUnit = 2, kCopyFromName = 3 };

// Reads encoded bytes and refuses to go past the end.
class EncodedReader {
 public:
  EncodedReader(const uint8_t* data, size_t size, size_t position)
      : data_(data), size_(size), position_(position) {}
  bool AtEnd() const { return position_ >= size_; }
  bool Read(uint8_t* out) {
    if (position_ >= size_) return false;
    *out = data_[position_++];
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_;
};

}  // namespace

size_t DecodeCompactName(CompactNameState* state, const uint8_t* nameField, size_t nameFieldSize,
                         const uint8_t* encoded, size_t encodedSize, wchar16* out,
                         size_t capacity) {
  *state = CompactNameState{0, 0};
  // With no room even for the terminator, nothing is written.
  if (capacity == 0) return 0;
  size_t j = 0;
  if (encodedSize > 0) {
    // The first encoded byte is the high byte used by operation 1 and by corrected copies;
    // decoding starts after it.
    const unsigned high = encoded[0];
    EncodedReader reader(encoded, encodedSize, 1);
    bool damaged = false;
    while (!damaged && !reader.AtEnd() && j < capacity) {
      if (state->flagBitsLeft == 0) {
        // A new flag byte is read after every four operations.
        if (!reader.Read(&state->flags)) break;
        state->flagBitsLeft = 8;
      }
      // The top two bits pick the operation, and the shift after the switch brings up the next
      // pair. Example: flags 0x6C = 01 10 11 00 gives operations 1, 2, 3 and 0.
      const int op = state->flags >> 6;
      uint8_t b, b2;
      switch (op) {
        case kLowByte:
          if (!reader.Read(&b)) { damaged = true; break; }
          out[j++] = b;
          break;
        case kHighAndLowByte:
          if (!reader.Read(&b)) { damaged = true; break; }
          out[j++] = static_cast<wchar16>(high * 256 + b);
          break;
        case kFullUnit:
          if (!reader.Read(&b) || !reader.Read(&b2)) { damaged = true; break; }
          out[j++] = static_cast<wchar16>(b + 256 * b2);
          break;
        case kCopyFromName: {
          uint8_t length, correction = 0;
          if (!reader.Read(&length)) { damaged = true; break; }
          const bool corrected = (length & 0x80) != 0;
          if (corrected && !reader.Read(&correction)) { damaged = true; break; }
          // The copy may run past the narrow name into its zero byte and the
          // encoded data, but never past the name field.
          for (int count = (length & 0x7F) + 2; count > 0 && j < capacity; --count) {
            if (j >= nameFieldSize) { damaged = true; break; }
            const uint8_t source = nameField[j];
            out[j] = corrected ? static_cast<wchar16>(high * 256 + ((source + correction) & 0xFF))
                               : static_cast<wchar16>(source);
            ++j;
          }
          break;
        }
      }
      state->flags = static_cast<uint8_t>(state->flags << 2);
      state->flagBitsLeft = static_cast<uint8_t>(state->flagBitsLeft - 2);
    }
  }
  // The loop may fill all capacity units; the last one then gives way to the terminator. Example:
  // capacity 4 and j 4 keep 3 units.
  if (j >= capacity) j = capacity - 1;
  out[j] = 0;
  return j;
}

size_t DecodeUtf8(const char* text, wchar16* out, size_t capacity) {
  if (capacity == 0) return 0;
  const size_t room = capacity - 1;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  size_t j = 0;
  while (*s != 0) {
    const unsigned char lead = *s;
    uint32_t c;
    int trailCount;
    // The lead byte sets the trail count: 0xC0 to 0xDF one, 0xE0 to 0xEF two, 0xF0 to 0xF7 three.
    // A stray trail byte, or any byte from 0xF8 up, ends decoding.
    if (lead < 0x80) {
      c = lead;
      trailCount = 0;
    } else if ((lead & 0xE0) == 0xC0) {
      c = lead & 0x1F;
      trailCount = 1;
    } else if ((lead & 0xF0) == 0xE0) {
      c = lead & 0x0F;
      trailCount = 2;
    } else if ((lead & 0xF8) == 0xF0) {
      c = lead & 0x07;
      trailCount = 3;
    } else {
      break;
    }
    // Each trail byte is looked at only when the one before was a trail
    // byte, so the terminator stops the walk and nothing past it is read.
    bool wellFormed = true;
    for (int k = 1; k <= trailCount; ++k) {
      if ((s[k] & 0xC0) != 0x80) {
        wellFormed = false;
        break;
      }
      c = (c << 6) | (s[k] & 0x3F);
    }
    if (!wellFormed || c > 0x10FFFF) break;
    // Example: U+1F600 becomes 0xD83D, then 0xDE00.
    const size_t needed = c > 0xFFFF ? 2 : 1;
    // j never exceeds room, so room - j cannot wrap, and a pair is never split at the end.
    if (needed > room - j) break;
    if (needed == 2) {
      out[j++] = static_cast<wchar16>(0xD800 + ((c - 0x10000) >> 10));
      out[j++] = static_cast<wchar16>(0xDC00 + (c & 0x3FF));
    } else {
      out[j++] = static_cast<wchar16>(c);
    }
    s += 1 + trailCount;
  }
  out[j] = 0;
  return j;
}
