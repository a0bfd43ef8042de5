#include "tavpack/codec/lz_block_writer.h"

#include <algorithm>
#include <vector>

#include "tavpack/codec/table_header.h"

using namespace lz;

namespace tavpack {

namespace {

// The low symbol each far distance sends (kNoSymbol: none, the decoder repeats
// the last low bits). Symbol 16 makes the decoder take the last low bits
// for this distance and the next 15 far ones of the block, so it is sent
// only where all of them share those bits.
std::vector<uint8_t> LowSymbols(const Step* steps, size_t n) {
  std::vector<size_t> far;
  for (size_t i = 0; i < n; ++i)
    if (steps[i].low != kNoSymbol) far.push_back(i);
  std::vector<uint32_t> sameRun(far.size() + 1, 0);
  for (size_t j = far.size(); j-- > 0;) {
    bool same = j + 1 < far.size() && steps[far[j + 1]].low == steps[far[j]].low;
    sameRun[j] = same ? sameRun[j + 1] + 1 : 1;
  }
  std::vector<uint8_t> sent(n, kNoSymbol);
  uint32_t lastLow = 0, repeat = 0;
  for (size_t j = 0; j < far.size(); ++j) {
    uint8_t low = steps[far[j]].low;
    if (repeat > 0) {
      --repeat;  // low == lastLow, as checked when the repeat was sent
      continue;
    }
    size_t needed = std::min<size_t>(kLowDistanceRepeatCount + 1, far.size() - j);
    if (low == lastLow && sameRun[j] >= needed) {
      sent[far[j]] = kLowDistanceRepeat;
      repeat = kLowDistanceRepeatCount;
    } else {
      sent[far[j]] = low;
      lastLow = low;
    }
  }
  return sent;
}

}  // namespace

Frequencies LzBlockWriter::Count(const Step* steps, size_t n) {
  Frequencies f;
  for (size_t i = 0; i < n; ++i) f.Count(steps[i]);
  return f;
}

size_t LzBlockWriter::Estimate(const Frequencies& f, uint8_t* lengths) const {
  TableLengths(f, lengths);
  size_t bits = 0;
  KeepPrevious(lengths, stream_->PreviousLengths(), &bits);
  for (int i = 0; i < kTableLengths; ++i) bits += static_cast<size_t>(f.f[i]) * lengths[i];
  return bits;
}

void LzBlockWriter::Block(const Step* steps, size_t n, const Frequencies& counted) {
  std::vector<uint8_t> lowSent = LowSymbols(steps, n);
  Frequencies f = counted;
  for (int i = kLowAt; i < kLengthAt; ++i) f.f[i] = 0;
  for (uint8_t low : lowSent)
    if (low != kNoSymbol) ++f.f[kLowAt + low];
  uint8_t lengths[kTableLengths];
  TableLengths(f, lengths);
  stream_->StartLzBlock(lengths);
  StreamWriter& out = *stream_;
  for (size_t i = 0; i < n; ++i) {
    const Step& s = steps[i];
    out.PutCode(kMainAt + s.main);
    if (s.lengthSymbol != kNoSymbol) out.PutCode(kLengthAt + s.lengthSymbol);
    out.PutBits(s.extra, s.extraBits);
    if (s.distanceSymbol == kNoSymbol) continue;
    out.PutCode(kDistanceAt + s.distanceSymbol);
    out.PutBits(s.distanceExtra, s.distanceBits);
    if (lowSent[i] != kNoSymbol) out.PutCode(kLowAt + lowSent[i]);
  }
}

}  // namespace tavpack
