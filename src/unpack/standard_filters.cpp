/*
 * Matches a filter's byte code against a fixed table of sizes and CRC-32 values and, on a match,
 * runs the same transform natively on the filter machine. Every transform takes the block length
 * from R4 and reads the block from memory 0. E8, E8E9 and Itanium rewrite the block in place. Rgb,
 * Audio and Delta write their output directly after the block and set the global output position
 * to the block length; Capitals does the same and also stores its own output length as the new
 * block length. IdentifyStandardFilter supplies the kind that RunStandardFilter then dispatches
 * on.
 */
#include "unpack/standard_filters.h"

#include "unpack/filter_vm.h"
#include "util/crc32.h"

using namespace vm;

namespace {

// Pairs a byte-code size and its complete CRC-32, in the form Crc32 returns it, with the filter it
// identifies.
struct Signature {
  uint32_t length;
  uint32_t crc;
  StandardFilter kind;
};

// Searched in order by IdentifyStandardFilter; the first entry whose size and CRC both match
// decides the kind.
constexpr Signature kSignatures[] = {
    {53, 0xAD576887, kFilterE8},      {57, 0x3CD7E57E, kFilterE8E9},
    {120, 0x3769893F, kFilterItanium}, {29, 0x0E06077D, kFilterDelta},
    {149, 0x1C2C5DC8, kFilterRgb},     {216, 0xBC85E701, kFilterAudio},
    {40, 0x46B9C560, kFilterCapitals},
};

// In-place filters leave blocks this long alone; those that write their
// output after the block need room for both.
constexpr uint32_t kInPlaceLimit = 0x3C000;
// Exactly half of kInPlaceLimit, so a block and an output of the same length after it together
// stay within the in-place limit.
constexpr uint32_t kCopyLimit = 0x1E000;

// Indexed by a bundle's template field minus 16. Bit n set means slot n of the bundle is tested
// for a branch to rewrite; templates below 16 are skipped before any lookup.
constexpr uint8_t kItaniumSlots[16] = {4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};

// The copying filters set this to the block length, because their output starts right after the
// block; Rgb sets it to 0 for a block it passes through.
void SetOutputPosition(FilterVm& machine, uint32_t position) {
  machine.Write32(kGlobalAddress + kGlobalOutputPosition, position);
}

// Converts each 32-bit operand after an E8 byte (and after E9 when e9Too is set) using the
// operand's place in the file. An operand in [0, 0x1000000) has that place subtracted. A negative
// operand that turns non-negative with the place added gets 0x1000000 added. Any other operand
// stays as it is. Example with place 0x500: 0x1200 becomes 0xD00, and -0x100 (which gives 0x400
// with the place added) becomes 0xFFFF00.
void E8(FilterVm& machine, bool e9Too) {
  const uint32_t length = machine.Register(4);
  if (length >= kInPlaceLimit) return;
  uint8_t* memory = machine.Memory();
  const uint32_t fileOffset = machine.Register(6);
  // p + 4 < length keeps the whole operand inside the block, so an opcode byte among the last four
  // bytes is not converted; after a match, the four operand bytes are skipped.
  for (uint32_t p = 0; p + 4 < length;) {
    const uint8_t b = memory[p++];
    if (b != 0xE8 && !(e9Too && b == 0xE9)) continue;
    // p already points past the opcode, so this is the operand's own position in the file.
    const int32_t offset = static_cast<int32_t>(p + fileOffset);
    const int32_t address = static_cast<int32_t>(machine.Read32(p));
    if (address < 0) {
      if (static_cast<int32_t>(static_cast<uint32_t>(address) + static_cast<uint32_t>(offset)) >= 0) {
        machine.Write32(p, static_cast<uint32_t>(address) + 0x1000000);
      }
    } else if (address < 0x1000000) {
      machine.Write32(p, static_cast<uint32_t>(address) - static_cast<uint32_t>(offset));
    }
    p += 4;
  }
}

// Bit fields of a 16-byte bundle, counted from bit 0 of byte 0 upward.
uint32_t GetBits(const uint8_t* bundle, uint32_t position, uint32_t count) {
  // Reads four bytes starting at the byte that holds position, so count plus position % 8 must not
  // exceed 32, and p[3] must lie in readable memory.
  const uint8_t* p = bundle + position / 8;
  const uint32_t word = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return (word >> (position % 8)) & ((1u << count) - 1);
}

// Rewrites the four bytes starting at position / 8 and keeps the bits outside the field; value is
// not masked, so it must already fit in count bits.
void SetBits(uint8_t* bundle, uint32_t position, uint32_t count, uint32_t value) {
  uint8_t* p = bundle + position / 8;
  const uint32_t shift = position % 8;
  const uint32_t mask = ~(((1u << count) - 1) << shift);
  value <<= shift;
  for (int i = 0; i < 4; ++i) {
    p[i] = static_cast<uint8_t>((p[i] & (mask >> (8 * i))) | (value >> (8 * i)));
  }
}

// Walks the block in 16-byte bundles; fileOffset counts bundles (R6 / 16) and rises by one per
// bundle. In each slot the template enables, if the 4-bit field at s + 37 equals 5, the 20-bit
// field at s + 13 has the bundle number subtracted modulo 2^20. Slots are 41 bits wide and start
// at bit 5; for example, slot 1 gives s = 46. The bound p + 21 < length leaves room for GetBits
// reading past byte 15.
void Itanium(FilterVm& machine) {
  const uint32_t length = machine.Register(4);
  if (length >= kInPlaceLimit) return;
  uint8_t* memory = machine.Memory();
  uint32_t fileOffset = machine.Register(6) >> 4;
  for (uint32_t p = 0; p + 21 < length; p += 16, ++fileOffset) {
    // Takes the low five bits of the first byte: values 0 to 15 skip the bundle, and 16 to 31
    // select an entry of kItaniumSlots.
    const int template_ = (memory[p] & 0x1F) - 16;
    if (template_ < 0) continue;
    const uint8_t mask = kItaniumSlots[template_];
    for (uint32_t slot = 0; slot < 3; ++slot) {
      if (!(mask & (1u << slot))) continue;
      const uint32_t s = 41 * slot + 5;
      if (GetBits(memory + p, s + 37, 4) != 5) continue;
      const uint32_t offset = GetBits(memory + p, s + 13, 20);
      SetBits(memory + p, s + 13, 20, (offset - fileOffset) & 0xFFFFF);
    }
  }
}

int Distance(int a, int b) { return a > b ? a - b : b - a; }

// Undoes pixel prediction. The block holds each channel's differences one channel after another,
// and the output after the block interleaves them three bytes apart. Each byte is predicted
// Paeth-style from the previous byte of its channel, the byte one row up (width bytes back) and
// the byte left of that one. Green is then added back to red and blue.
void Rgb(FilterVm& machine) {
  const uint32_t length = machine.Register(4);
  SetOutputPosition(machine, length);
  if (length >= kCopyLimit) return;
  // Read as a signed value, so an R0 below 3 gives a negative width, which the check below catches
  // instead of letting it wrap.
  const int64_t width = static_cast<int64_t>(static_cast<int32_t>(machine.Register(0))) - 3;
  const uint32_t posR = machine.Register(1);
  // Values no valid stream sends (a width below 0 or past the block, a red
  // position past the first pixel, less than a pixel) would reach outside
  // the data written so far: such a block passes through as it is.
  if (width < 0 || width > length || posR > 2 || length < 3) {
    SetOutputPosition(machine, 0);
    return;
  }
  uint8_t* memory = machine.Memory();
  const uint8_t* source = memory;
  uint8_t* dest = memory + length;
  for (uint32_t channel = 0; channel < 3; ++channel) {
    int prev = 0;
    for (uint32_t i = channel; i < length; i += 3) {
      int predicted = prev;
      const int64_t up = static_cast<int64_t>(i) - width;
      // up >= 3 keeps dest[up - 3] inside the output; for the first row the prediction is just the
      // previous byte. Example: prev 10, u 20, ul 15 give 15, with distances 5, 5 and 0, so ul
      // wins.
      if (up >= 3) {
        const int u = dest[up], ul = dest[up - 3];
        predicted = prev + u - ul;
        const int pa = Distance(predicted, prev), pb = Distance(predicted, u),
                  pc = Distance(predicted, ul);
        if (pa <= pb && pa <= pc) {
          predicted = prev;
        } else if (pb <= pc) {
          predicted = u;
        } else {
          predicted = ul;
        }
      }
      // The decoded byte is the prediction minus the stored difference, modulo 256; it becomes the
      // next prediction base.
      prev = (predicted - *source++) & 0xFF;
      dest[i] = static_cast<uint8_t>(prev);
    }
  }
  // Starts at the red position (0 to 2) and adds green, the next byte, to it and to the byte after
  // green; i + 2 < length keeps all three inside the output.
  for (uint32_t i = posR; i + 2 < length; i += 3) {
    const uint8_t green = dest[i + 1];
    dest[i] = static_cast<uint8_t>(dest[i] + green);
    dest[i + 2] = static_cast<uint8_t>(dest[i + 2] + green);
  }
}

// Rebuilds each channel's samples. The samples are stored one channel after another in the block
// and interleaved R0 apart in the output. Each sample is predicted from the previous one plus
// three weighted deltas, with weights k1 to k3 that start at 0. Every 32 samples, starting with
// the first, the smallest of seven running error sums moves one weight by a step within -17 to 16,
// and all the sums restart.
void Audio(FilterVm& machine) {
  const uint32_t length = machine.Register(4);
  SetOutputPosition(machine, length);
  if (length >= kCopyLimit) return;
  const int32_t channels = static_cast<int32_t>(machine.Register(0));
  uint8_t* memory = machine.Memory();
  const uint8_t* source = memory;
  uint8_t* dest = memory + length;
  // A channel number at or past the length has no bytes.
  for (int32_t channel = 0; channel < channels && static_cast<uint32_t>(channel) < length; ++channel) {
    uint32_t prev = 0;
    // d1 is the last delta, d2 the change between the last two deltas, and d3 the previous d2.
    int32_t prevDelta = 0, d1 = 0, d2 = 0, d3 = 0, k1 = 0, k2 = 0, k3 = 0;
    uint32_t dif[7] = {};
    uint32_t n = 0;
    for (uint32_t i = static_cast<uint32_t>(channel); i < length; i += static_cast<uint32_t>(channels)) {
      d3 = d2;
      d2 = prevDelta - d1;
      d1 = prevDelta;
      // Computes prev plus (k1*d1 + k2*d2 + k3*d3) / 8, reduced to a byte; the unsigned wrap keeps
      // negative sums right after the mask. Example: prev 10, k1 2, d1 -8 and the other terms 0
      // give 8.
      const uint32_t predicted =
          ((8 * prev + static_cast<uint32_t>(k1 * d1 + k2 * d2 + k3 * d3)) >> 3) & 0xFF;
      const uint32_t cur = *source++;
      dest[i] = static_cast<uint8_t>(predicted - cur);
      prevDelta = static_cast<int8_t>(static_cast<uint8_t>(dest[i] - prev));
      prev = dest[i];
      // Each candidate error adds or subtracts one delta from the stored byte scaled by 8, so it
      // shows how the error would change if that weight moved down or up.
      const int32_t d = static_cast<int8_t>(cur) * 8;
      const int32_t differences[7] = {d, d - d1, d + d1, d - d2, d + d2, d - d3, d + d3};
      for (int j = 0; j < 7; ++j) {
        dif[j] += static_cast<uint32_t>(differences[j] < 0 ? -differences[j] : differences[j]);
      }
      if (n % 32 == 0) {
        int smallest = 0;
        for (int j = 1; j < 7; ++j) {
          if (dif[j] < dif[smallest]) smallest = j;
        }
        for (uint32_t& x : dif) x = 0;
        switch (smallest) {
          case 1: if (k1 >= -16) --k1; break;
          case 2: if (k1 < 16) ++k1; break;
          case 3: if (k2 >= -16) --k2; break;
          case 4: if (k2 < 16) ++k2; break;
          case 5: if (k3 >= -16) --k3; break;
          case 6: if (k3 < 16) ++k3; break;
          default: break;
        }
      }
      ++n;
    }
  }
}

// Rebuilds byte deltas. Each channel's bytes are stored one after another in the block and written
// R0 apart after it; each output byte is the previous output byte of its channel minus the stored
// byte, starting from 0. Example: two channels and stored bytes 1, 2, 3, 4 give 255, 253, 253, 249
// at outputs 0, 1, 2, 3.
void Delta(FilterVm& machine) {
  const uint32_t length = machine.Register(4);
  SetOutputPosition(machine, length);
  if (length >= kCopyLimit) return;
  const int32_t channels = static_cast<int32_t>(machine.Register(0));
  uint8_t* memory = machine.Memory();
  uint32_t source = 0;
  // A channel count of 0 or less writes nothing; the bound on channel keeps each channel's first
  // output byte inside the output.
  for (int32_t channel = 0; channel < channels && static_cast<uint32_t>(channel) < length; ++channel) {
    uint8_t prev = 0;
    for (uint32_t p = length + static_cast<uint32_t>(channel); p < 2 * length;
         p += static_cast<uint32_t>(channels)) {
      prev = static_cast<uint8_t>(prev - memory[source++]);
      memory[p] = prev;
    }
  }
}

// Byte 2 escapes the byte after it: a second 2 stands for itself, and any other byte is lowered by
// 32, turning a lower-case ASCII letter into upper case. Because escapes make the output shorter
// than the block, the real length is stored before the output position is set.
void Capitals(FilterVm& machine) {
  const uint32_t length = machine.Register(4);
  if (length >= kCopyLimit) return;
  uint8_t* memory = machine.Memory();
  uint32_t source = 0, dest = length;
  while (source < length) {
    uint8_t b = memory[source++];
    if (b == 2) {
      b = memory[source++];
      if (b != 2) b = static_cast<uint8_t>(b - 32);
    }
    memory[dest++] = b;
  }
  // dest - length is the number of bytes actually written after the block.
  machine.Write32(kGlobalAddress + kGlobalBlockLength, dest - length);
  SetOutputPosition(machine, length);
}

}  // namespace

// Computes the CRC at most once, on the first signature whose size matches, and reuses it for the
// rest; a size that matches no entry costs no CRC at all.
int IdentifyStandardFilter(const uint8_t* code, uint32_t size) {
  uint32_t crc = 0;
  bool crcKnown = false;
  for (const Signature& s : kSignatures) {
    if (s.length != size) continue;
    if (!crcKnown) {
      crc = Crc32(code, size);
      crcKnown = true;
    }
    if (s.crc == crc) return s.kind;
  }
  return kFilterNone;
}

// kind is expected from IdentifyStandardFilter; kFilterNone and any unknown value reach the
// default branch and leave the machine untouched.
void RunStandardFilter(FilterVm& machine, int kind) {
  switch (kind) {
    case kFilterE8: E8(machine, false); break;
    case kFilterE8E9: E8(machine, true); break;
    case kFilterItanium: Itanium(machine); break;
    case kFilterRgb: Rgb(machine); break;
    case kFilterAudio: Audio(machine); break;
    case kFilterDelta: Delta(machine); break;
    case kFilterCapitals: Capitals(machine); break;
    default: break;
  }
}
