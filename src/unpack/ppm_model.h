// The PPM model (variant H): contexts of up to 64 preceding bytes, each with
// the symbols seen after it and their frequencies, in the UnitAllocator's
// heap; SEE contexts for escapes; a probability table for contexts of one
// symbol (binary contexts); and the update that adds symbols and contexts
// after each coded symbol.
//
// The model knows nothing of the range coder: a walk over it that takes the
// coder as a template parameter (DecodeSymbol, ppm_decode_symbol.h) turns
// coder counts into symbols, so that any coder of the same interface, the
// tests' included, drives the same model.
//
// Owns: the heap (through the allocator) and all model state. The model is
// restarted, with its order and its memory, whenever the memory runs out.
//
// Links (suffix, successor, state arrays) are heap offsets. They are all
// written by this code from decoded symbols, so a sound model never holds a
// bad one; still, each is checked against the heap before it is followed,
// and a bad one marks the model as damaged instead of being followed: the
// walk then reports a failure and the entry ends as bad data.
#pragma once

#include <cstddef>
#include <cstring>

#include "unpack/ppm_unit_allocator.h"
#include "util/types.h"

namespace ppm {

constexpr int kMaxOrder = 64;
constexpr uint32_t kMaxFreq = 124;
constexpr int kIntervalBits = 7;
constexpr int kPeriodBits = 7;
constexpr uint32_t kBinScale = 1u << (kIntervalBits + kPeriodBits);
static_assert(kBinScale == 16384, "binary contexts code with 14 bits");

// A symbol of a context: symbol, frequency, successor (the context one byte
// longer, or a link into the text where that context is still to be made).
// Bytes only, so that the same heap bytes can be read as states, contexts or
// free blocks without breaking the language's aliasing rules.
struct State {
  uint8_t symbol;
  uint8_t freq;
  uint8_t successor[4];
  uint32_t Successor() const {
    uint32_t v;
    memcpy(&v, successor, 4);
    return v;
  }
  void SetSuccessor(uint32_t v) { memcpy(successor, &v, 4); }
};
static_assert(sizeof(State) == 6, "two states per unit");

// A context: its symbol count, and either the total frequency with the link
// to its state array, or (one symbol) that symbol's state in their place;
// the link to its suffix (the context one byte shorter).
struct Context {
  uint8_t numStats[2];
  uint8_t summFreq[2];
  uint8_t stats[4];
  uint8_t suffix[4];
  uint32_t NumStats() const { return Load16(numStats); }
  void SetNumStats(uint32_t v) { Store16(numStats, v); }
  uint32_t SummFreq() const { return Load16(summFreq); }
  void SetSummFreq(uint32_t v) { Store16(summFreq, v); }
  uint32_t Stats() const { return Load32(stats); }
  void SetStats(uint32_t v) { Store32(stats, v); }
  uint32_t Suffix() const { return Load32(suffix); }
  void SetSuffix(uint32_t v) { Store32(suffix, v); }
  State* OneState() { return reinterpret_cast<State*>(summFreq); }

  static uint32_t Load16(const uint8_t* p) {
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
  }
  static void Store16(uint8_t* p, uint32_t v) {
    const uint16_t w = static_cast<uint16_t>(v);
    memcpy(p, &w, 2);
  }
  static uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
  }
  static void Store32(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }
};
static_assert(sizeof(Context) == kUnitSize, "one context per unit");
static_assert(offsetof(Context, suffix) == offsetof(Context, summFreq) + sizeof(State),
              "one state in place of total and link");

// An adaptive escape estimate (secondary escape estimation).
struct See {
  uint16_t summ;
  uint8_t shift;
  uint8_t count;
  // The estimate, taken out of the running sum.
  uint32_t Mean() {
    const uint32_t r = summ >> shift;
    summ = static_cast<uint16_t>(summ - r);
    return r + (r == 0);
  }
  void Update() {
    if (shift < kPeriodBits && --count == 0) {
      summ = static_cast<uint16_t>(summ * 2);
      count = static_cast<uint8_t>(3 << shift++);
    }
  }
};

}  // namespace ppm

class PpmModel {
 public:
  PpmModel();
  PpmModel(const PpmModel&) = delete;
  PpmModel& operator=(const PpmModel&) = delete;

  // size bytes of heap, a whole number of MB (fatal memory error on
  // failure); a heap of that size is kept as it is.
  void Allocate(uint32_t size) { heap_.Allocate(size); }
  void Release();
  bool HasMemory() const { return heap_.HasMemory(); }
  // A fresh model of this order (2 to 64) over the whole heap.
  void Start(int maxOrder);
  // A current context to code from: after Start, until Release or damage.
  bool Ready() const { return minContext_ != 0 && !damaged_; }

  // One symbol through coder (ppm_decode_symbol.h): 0 to 255, or -1 when the
  // coder's count lies outside the context's total or a link of the model
  // is bad.
  template <class Coder>
  int DecodeSymbol(Coder& coder);
  // The same walk for an encoder (ppm_encode_symbol.h); false when the
  // symbol cannot be coded.
  template <class Coder>
  bool EncodeSymbol(Coder& coder, uint32_t symbol);

  // Where the model stands (for tests and tools): its order, its heap, how
  // often the memory ran out since Start.
  int Order() const { return maxOrder_; }
  uint32_t HeapSize() const { return heap_.Size(); }
  uint32_t Restarts() const { return restarts_; }

 private:
  using State = ppm::State;
  using Context = ppm::Context;
  using See = ppm::See;

  uint8_t* Ptr(uint32_t offset) const { return heap_.Base() + offset; }
  Context* Ctx(uint32_t offset) const { return reinterpret_cast<Context*>(Ptr(offset)); }
  State* StatesAt(uint32_t offset) const { return reinterpret_cast<State*>(Ptr(offset)); }
  uint32_t Offset(const void* p) const {
    return static_cast<uint32_t>(static_cast<const uint8_t*>(p) - heap_.Base());
  }
  // A context link that may be followed: above the text, inside the heap.
  bool ValidContext(uint32_t offset) const {
    return offset > heap_.Text() && offset <= heap_.Size() - ppm::kUnitSize;
  }
  // The states of a context of more than one symbol, checked; null (and the
  // model damaged) when the array leaves the heap.
  State* CheckedStats(Context* c);
  // The state for symbol in c; null (and the model damaged) when it is not
  // there, which a sound model never shows.
  State* FindState(Context* c, uint32_t symbol);
  // The context that a link names, or null (and the model damaged).
  Context* FollowContext(uint32_t offset);

  void Restart();
  void Rescale();
  // The contexts for the found state's successor chain; 0 when memory ran
  // out or the model is damaged.
  uint32_t CreateSuccessors(bool skip);
  void UpdateModel();
  // After a symbol was found in the first context without an escape.
  void NextContext();
  void Update1();
  void Update1First();
  void Update2();
  void UpdateBin();
  uint16_t* BinSumm();
  See* MakeEscFreq(uint32_t numMasked, uint32_t* escFreq);
  void ClearMask();

  UnitAllocator heap_;
  uint32_t minContext_ = 0;
  uint32_t maxContext_ = 0;
  State* foundState_ = nullptr;
  int maxOrder_ = 0;
  int orderFall_ = 0;
  int32_t runLength_ = 0;
  int32_t initRl_ = 0;
  uint32_t initEsc_ = 0;
  uint32_t prevSuccess_ = 0;
  uint32_t hiBitsFlag_ = 0;
  uint32_t numMasked_ = 0;
  // A symbol is masked (ruled out by an escape of this symbol) when its entry
  // equals escCount_; the count moves on after each escape sequence, so old
  // marks lapse without a clearing of the table, which is needed only when
  // the count wraps to 0.
  uint8_t escCount_ = 0;
  bool damaged_ = false;
  uint32_t restarts_ = 0;
  uint8_t charMask_[256];
  uint16_t binSumm_[128][64];
  See see_[25][16];
  See dummySee_;
};
