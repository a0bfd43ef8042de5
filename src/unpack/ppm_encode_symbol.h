// The encoding walk over the PPM model, the mirror of DecodeSymbol
// (ppm_decode_symbol.h), for any range encoder of this form:
//
//   void Encode(uint32_t start, uint32_t size, uint32_t total)
//   void EncodeBit(uint32_t size0, uint32_t total, int bit)
//
// It makes the same model updates in the same order as the decoding walk,
// so that an encoder and a decoder that start alike stay alike. Used by the
// tests to write PPM blocks, and by an encoder.
#pragma once

#include "unpack/ppm_model.h"
#include "unpack/ppm_tables.h"

// False when the symbol cannot be coded: no model, or a model whose root
// lost the symbol (which the decoding walk could not reach either).
template <class Coder>
bool PpmModel::EncodeSymbol(Coder& coder, uint32_t symbol) {
  if (!Ready()) return false;
  Context* mc = Ctx(minContext_);
  if (mc->NumStats() != 1) {
    State* s = StatesAt(mc->Stats());
    const uint32_t total = mc->SummFreq();
    const uint32_t numStats = mc->NumStats();
    if (s->symbol == symbol) {
      coder.Encode(0, s->freq, total);
      foundState_ = s;
      Update1First();
    } else {
      prevSuccess_ = 0;
      uint32_t hiCnt = s->freq;
      bool found = false;
      for (uint32_t i = 1; i < numStats && !found; ++i) {
        if ((++s)->symbol == symbol) {
          coder.Encode(hiCnt, s->freq, total);
          foundState_ = s;
          Update1();
          found = true;
        } else {
          hiCnt += s->freq;
        }
      }
      if (!found) {
        hiBitsFlag_ = ppm::kHighBitsFlag[foundState_->symbol];
        coder.Encode(hiCnt, total - hiCnt, total);
        numMasked_ = numStats;
        for (uint32_t i = 0; i < numStats; ++i, --s) charMask_[s->symbol] = escCount_;
        foundState_ = nullptr;
      }
    }
  } else {
    uint16_t* prob = BinSumm();
    const uint32_t mean = (*prob + (1u << (ppm::kPeriodBits - 2))) >> ppm::kPeriodBits;
    State* rs = mc->OneState();
    if (rs->symbol == symbol) {
      coder.EncodeBit(*prob, ppm::kBinScale, 0);
      *prob = static_cast<uint16_t>(*prob + (1u << ppm::kIntervalBits) - mean);
      foundState_ = rs;
      UpdateBin();
    } else {
      coder.EncodeBit(*prob, ppm::kBinScale, 1);
      *prob = static_cast<uint16_t>(*prob - mean);
      initEsc_ = ppm::kExpEscape[*prob >> 10];
      numMasked_ = 1;
      charMask_[rs->symbol] = escCount_;
      prevSuccess_ = 0;
      foundState_ = nullptr;
    }
  }

  while (foundState_ == nullptr) {
    do {
      ++orderFall_;
      if (mc->Suffix() == 0) return false;
      mc = Ctx(mc->Suffix());
      minContext_ = Offset(mc);
    } while (mc->NumStats() == numMasked_);
    State* s = StatesAt(mc->Stats());
    const uint32_t numStats = mc->NumStats();
    uint32_t hiCnt = 0;
    uint32_t low = 0;
    State* found = nullptr;
    for (uint32_t i = 0; i < numStats; ++i) {
      if (charMask_[s[i].symbol] == escCount_) continue;
      if (s[i].symbol == symbol) {
        found = s + i;
        low = hiCnt;
      }
      hiCnt += s[i].freq;
    }
    uint32_t escFreq = 0;
    ppm::See* see = MakeEscFreq(numMasked_, &escFreq);
    const uint32_t total = hiCnt + escFreq;
    if (found != nullptr) {
      coder.Encode(low, found->freq, total);
      see->Update();
      foundState_ = found;
      Update2();
    } else {
      coder.Encode(hiCnt, total - hiCnt, total);
      see->summ = static_cast<uint16_t>(see->summ + total);
      for (uint32_t i = 0; i < numStats; ++i) charMask_[s[i].symbol] = escCount_;
      numMasked_ = numStats;
    }
  }
  NextContext();
  return !damaged_;
}
