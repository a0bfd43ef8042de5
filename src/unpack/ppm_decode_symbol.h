// The decoding walk over the PPM model, for any range decoder of this form:
//
//   uint32_t GetThreshold(uint32_t total)  the count of the next symbol in
//                                          [0, total); total or more when
//                                          the coder's state is damaged
//   void Decode(uint32_t start, uint32_t size)  take out that sub-range and
//                                          normalise
//   int DecodeBit(uint32_t size0, uint32_t total)  0 when the count lies
//                                          below size0, else 1 (and takes
//                                          the sub-range out); -1 when the
//                                          coder's state is damaged
//
// The walk codes from the current context; on an escape it masks the
// symbols seen there and steps to shorter contexts until the symbol is
// found. Every context it enters is checked first: a bad link or a count
// outside the context's total ends the walk with -1.
#pragma once

#include "unpack/ppm_model.h"
#include "unpack/ppm_tables.h"

template <class Coder>
int PpmModel::DecodeSymbol(Coder& coder) {
  if (!Ready() || !ValidContext(minContext_)) return -1;
  Context* mc = Ctx(minContext_);
  if (mc->NumStats() != 1) {
    State* s = CheckedStats(mc);
    if (s == nullptr) return -1;
    const uint32_t total = mc->SummFreq();
    const uint32_t count = coder.GetThreshold(total);
    if (count >= total) return -1;
    uint32_t hiCnt = s->freq;
    if (count < hiCnt) {
      coder.Decode(0, hiCnt);
      foundState_ = s;
      Update1First();
    } else {
      // The escape needs the symbol found before this one.
      if (foundState_ == nullptr) return -1;
      prevSuccess_ = 0;
      const uint32_t numStats = mc->NumStats();
      for (uint32_t i = 1; i < numStats; ++i) {
        if ((hiCnt += (++s)->freq) > count) {
          coder.Decode(hiCnt - s->freq, s->freq);
          foundState_ = s;
          Update1();
          break;
        }
      }
      if (hiCnt <= count) {
        hiBitsFlag_ = ppm::kHighBitsFlag[foundState_->symbol];
        coder.Decode(hiCnt, total - hiCnt);
        numMasked_ = numStats;
        for (uint32_t i = 0; i < numStats; ++i, --s) charMask_[s->symbol] = escCount_;
        foundState_ = nullptr;
      }
    }
  } else {
    if (foundState_ == nullptr) return -1;
    uint16_t* prob = BinSumm();
    if (prob == nullptr) return -1;
    const int bit = coder.DecodeBit(*prob, ppm::kBinScale);
    if (bit < 0) return -1;
    // Adapted by about 1/128 of the distance to the end it moves to.
    const uint32_t mean = (*prob + (1u << (ppm::kPeriodBits - 2))) >> ppm::kPeriodBits;
    if (bit == 0) {
      *prob = static_cast<uint16_t>(*prob + (1u << ppm::kIntervalBits) - mean);
      foundState_ = mc->OneState();
      UpdateBin();
    } else {
      *prob = static_cast<uint16_t>(*prob - mean);
      initEsc_ = ppm::kExpEscape[*prob >> 10];
      numMasked_ = 1;
      charMask_[mc->OneState()->symbol] = escCount_;
      prevSuccess_ = 0;
      foundState_ = nullptr;
    }
  }

  while (foundState_ == nullptr) {
    // Down to the next shorter context that has a symbol not yet masked.
    do {
      ++orderFall_;
      mc = FollowContext(mc->Suffix());
      if (mc == nullptr) return -1;
      minContext_ = Offset(mc);
    } while (mc->NumStats() == numMasked_);
    State* s = CheckedStats(mc);
    if (s == nullptr) return -1;
    const uint32_t numStats = mc->NumStats();
    if (numStats < numMasked_) return -1;
    uint32_t hiCnt = 0;
    for (uint32_t i = 0; i < numStats; ++i) {
      if (charMask_[s[i].symbol] != escCount_) hiCnt += s[i].freq;
    }
    uint32_t escFreq = 0;
    ppm::See* see = MakeEscFreq(numMasked_, &escFreq);
    if (see == nullptr) return -1;
    const uint32_t total = hiCnt + escFreq;
    const uint32_t count = coder.GetThreshold(total);
    if (count >= total) return -1;
    if (count < hiCnt) {
      uint32_t low = 0;
      for (;; ++s) {
        if (charMask_[s->symbol] == escCount_) continue;
        if (low + s->freq > count) break;
        low += s->freq;
      }
      coder.Decode(low, s->freq);
      see->Update();
      foundState_ = s;
      Update2();
    } else {
      coder.Decode(hiCnt, total - hiCnt);
      see->summ = static_cast<uint16_t>(see->summ + total);
      for (uint32_t i = 0; i < numStats; ++i) charMask_[s[i].symbol] = escCount_;
      numMasked_ = numStats;
    }
  }

  const int symbol = foundState_->symbol;
  NextContext();
  return damaged_ ? -1 : symbol;
}
