#include "tavpack/format/time_encoding.h"

#include "archive/block_format.h"

namespace tavpack {

namespace {

constexpr uint32_t kFirstDosYear = 1980;
constexpr uint32_t kLastDosYear = 1980 + 127;
// The remainder is below one second; the field has 24 bits for it.
constexpr uint32_t kMaxRemainder = 10000000 - 1;
static_assert(kMaxRemainder <= 0xFFFFFF, "a remainder fits the three bytes of the field");

}  // namespace

EncodedTime EncodeModificationTime(const TimeRecord& local) {
  EncodedTime out;
  if (local.year < kFirstDosYear || local.year > kLastDosYear) {
    TimeRecord edge = local.year < kFirstDosYear ? MakeTimeRecord(kFirstDosYear, 1, 1, 0, 0, 0)
                                                 : MakeTimeRecord(kLastDosYear, 12, 31, 23, 59, 58);
    out.dosTime = RecordToDosTime(edge);
    out.clamped = true;
    return out;
  }
  out.dosTime = RecordToDosTime(local);

  bool oddSecond = (local.second & 1) != 0;
  uint32_t remainder = local.remainder > kMaxRemainder ? kMaxRemainder : local.remainder;
  if (!oddSecond && remainder == 0) return out;

  // The remainder's bytes are read into it from its high end, so trailing
  // zero bytes at the low end need not be written.
  unsigned count = (remainder & 0xFF) != 0     ? 3
                   : (remainder & 0xFF00) != 0 ? 2
                   : remainder != 0            ? 1
                                               : 0;
  unsigned group = tav::kExtTimePresent | (oddSecond ? tav::kExtTimeOneMoreSecond : 0) | count;
  uint16_t flags = static_cast<uint16_t>(group << 12);  // the modification time's group
  out.extTimes.push_back(static_cast<uint8_t>(flags & 0xFF));
  out.extTimes.push_back(static_cast<uint8_t>(flags >> 8));
  for (unsigned i = 0; i < count; ++i) {
    out.extTimes.push_back(static_cast<uint8_t>(remainder >> (8 * (3 - count + i))));
  }
  return out;
}

}  // namespace tavpack
