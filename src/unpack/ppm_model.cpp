/*
 * A PPM model kept as a tree of contexts in a heap addressed by 32-bit offsets, with a text area
 * below the contexts. Start and Restart build a root holding all 256 symbols at frequency 1 and
 * reset the binary and SEE tables. After the coding walk finds a symbol, Update1First, Update1,
 * Update2 or UpdateBin adjust its frequency, and NextContext then either steps to an existing
 * successor context or runs UpdateModel, which adds the symbol to the contexts escaped from and
 * builds successors through CreateSuccessors. Links taken from the heap go through CheckedStats,
 * FindState or FollowContext, which set damaged_ and return null rather than a bad pointer.
 */
#include "unpack/ppm_model.h"

#include "unpack/ppm_tables.h"

using ppm::Context;
using ppm::kMaxFreq;
using ppm::kMaxOrder;
using ppm::kPeriodBits;
using ppm::kUnitSize;
using ppm::See;
using ppm::State;

namespace {

constexpr uint32_t kRootSymbols = 256;
// The states of the root context fill the largest size class.
static_assert(kRootSymbols / 2 == ppm::kMaxUnits, "the root's states fill one block");
// Run lengths start below zero by the order, up to this much.
constexpr int kRunLengthOrderCap = 12;

// Swaps two whole states, used to keep states in falling order of frequency.
void SwapStates(State* a, State* b) {
  const State t = *a;
  *a = *b;
  *b = t;
}

}  // namespace

PpmModel::PpmModel() { memset(charMask_, 0, sizeof(charMask_)); }

void PpmModel::Release() {
  heap_.Release();
  minContext_ = maxContext_ = 0;
  foundState_ = nullptr;
  damaged_ = false;
}

void PpmModel::Start(int maxOrder) {
  maxOrder_ = maxOrder;
  damaged_ = false;
  restarts_ = 0;
  ClearMask();
  Restart();
}

// With every entry 0 and escCount_ at 1, no symbol counts as masked; raising escCount_ later
// unmasks all symbols at once without clearing the array again.
void PpmModel::ClearMask() {
  escCount_ = 1;
  memset(charMask_, 0, sizeof(charMask_));
}

void PpmModel::Restart() {
  heap_.Reset();
  orderFall_ = maxOrder_;
  // Worked: maxOrder 6 gives -7, maxOrder 20 is capped and gives -13.
  initRl_ = -(maxOrder_ < kRunLengthOrderCap ? maxOrder_ : kRunLengthOrderCap) - 1;
  runLength_ = initRl_;
  prevSuccess_ = 0;

  // An empty heap has room for these two, always.
  minContext_ = maxContext_ = heap_.AllocContext();
  Context* root = Ctx(minContext_);
  root->SetSuffix(0);
  root->SetNumStats(kRootSymbols);
  root->SetSummFreq(kRootSymbols + 1);
  // Two states share one unit, so the 256 root states take 128 units, the largest size class.
  const uint32_t stats = heap_.AllocUnits(UnitAllocator::UnitsToIndex(kRootSymbols / 2));
  root->SetStats(stats);
  foundState_ = StatesAt(stats);
  for (uint32_t i = 0; i < kRootSymbols; ++i) {
    State* s = foundState_ + i;
    s->symbol = static_cast<uint8_t>(i);
    s->freq = 1;
    s->SetSuccessor(0);
  }

  for (int i = 0; i < 128; ++i) {
    for (int k = 0; k < 8; ++k) {
      // Row i is the binary context's frequency minus 1 (as BinSumm indexes it); each of the 8
      // starting values is repeated in columns k, k+8, ..., k+56 to fill all 64 columns.
      const auto value = static_cast<uint16_t>(ppm::kBinScale - ppm::kInitBinEsc[k] / (i + 2));
      for (int m = 0; m < 64; m += 8) binSumm_[i][k + m] = value;
    }
  }
  for (int i = 0; i < 25; ++i) {
    for (int k = 0; k < 16; ++k) {
      see_[i][k].shift = kPeriodBits - 4;
      see_[i][k].summ = static_cast<uint16_t>((5 * i + 10) << see_[i][k].shift);
      see_[i][k].count = 4;
    }
  }
  // Contexts of all 256 symbols escape with a fixed estimate of 1; this
  // one only absorbs the updates.
  dummySee_.summ = 0;
  dummySee_.shift = kPeriodBits;
  dummySee_.count = 64;
}

State* PpmModel::CheckedStats(Context* c) {
  const uint32_t stats = c->Stats();
  // The end is summed in 64 bits so that a huge offset cannot wrap past the heap-size check.
  const uint64_t end = static_cast<uint64_t>(stats) + uint64_t{c->NumStats()} * sizeof(State);
  if (stats <= heap_.Text() || end > heap_.Size()) {
    damaged_ = true;
    return nullptr;
  }
  return StatesAt(stats);
}

// A context that is expected to hold the symbol but does not is treated as damage.
State* PpmModel::FindState(Context* c, uint32_t symbol) {
  State* s = CheckedStats(c);
  if (s == nullptr) return nullptr;
  for (uint32_t i = c->NumStats(); i > 0; --i, ++s) {
    if (s->symbol == symbol) return s;
  }
  damaged_ = true;
  return nullptr;
}

Context* PpmModel::FollowContext(uint32_t offset) {
  if (!ValidContext(offset)) {
    damaged_ = true;
    return nullptr;
  }
  return Ctx(offset);
}

// Halves every frequency of the current context once the found one passes kMaxFreq. escFreq starts
// as SummFreq minus all frequencies, the share left for the escape.
void PpmModel::Rescale() {
  Context* mc = Ctx(minContext_);
  State* stats = StatesAt(mc->Stats());
  State* s = foundState_;
  // The found state moves to the front.
  {
    const State found = *s;
    for (; s != stats; --s) s[0] = s[-1];
    *s = found;
  }
  uint32_t escFreq = mc->SummFreq() - s->freq;
  s->freq = static_cast<uint8_t>(s->freq + 4);
  // Symbols seen at the highest order keep no half unit: they may drop out.
  const uint32_t adder = orderFall_ != 0;
  // Worked: a frequency of 7 becomes 4 with the adder and 3 without it.
  s->freq = static_cast<uint8_t>((s->freq + adder) >> 1);
  uint32_t sumFreq = s->freq;

  uint32_t i = mc->NumStats() - 1;
  do {
    escFreq -= (++s)->freq;
    s->freq = static_cast<uint8_t>((s->freq + adder) >> 1);
    sumFreq += s->freq;
    if (s[0].freq > s[-1].freq) {
      // Kept in falling order of frequency.
      State* s1 = s;
      const State moved = *s1;
      do {
        s1[0] = s1[-1];
      } while (--s1 != stats && moved.freq > s1[-1].freq);
      *s1 = moved;
    }
  } while (--i);

  // States stay sorted, so zero frequencies sit at the end; i, which is 0 after the loop above,
  // counts them while stepping back.
  if (s->freq == 0) {
    const uint32_t numStats = mc->NumStats();
    do {
      ++i;
    } while ((--s)->freq == 0);
    escFreq += i;
    mc->SetNumStats(numStats - i);
    // A single remaining state is stored inline, its states block freed, and its frequency halved
    // once for each halving escFreq needs to drop to 1.
    if (mc->NumStats() == 1) {
      State only = *stats;
      do {
        only.freq = static_cast<uint8_t>(only.freq - (only.freq >> 1));
        escFreq >>= 1;
      } while (escFreq > 1);
      heap_.FreeUnits(Offset(stats), (numStats + 1) >> 1);
      foundState_ = mc->OneState();
      *foundState_ = only;
      return;
    }
    const uint32_t oldUnits = (numStats + 1) >> 1;
    const uint32_t newUnits = (mc->NumStats() + 1) >> 1;
    if (oldUnits != newUnits) mc->SetStats(heap_.ShrinkUnits(Offset(stats), oldUnits, newUnits));
  }
  // The escape share is halved rounding up: an escFreq of 5 adds 3.
  mc->SetSummFreq(sumFreq + escFreq - (escFreq >> 1));
  foundState_ = StatesAt(mc->Stats());
}

// Walks suffix links from the current context, gathering the states whose successor still points
// at upBranch in the text, until a context whose state already links elsewhere. It then hangs
// one-state contexts below that one, shortest first, and returns the longest. With skip,
// foundState_ itself is not gathered.
uint32_t PpmModel::CreateSuccessors(bool skip) {
  Context* c = Ctx(minContext_);
  const uint32_t upBranch = foundState_->Successor();
  const uint32_t symbol = foundState_->symbol;
  State* ps[kMaxOrder];
  int numPs = 0;
  if (!skip) ps[numPs++] = foundState_;

  while (c->Suffix() != 0) {
    c = FollowContext(c->Suffix());
    if (c == nullptr) return 0;
    State* s = c->NumStats() != 1 ? FindState(c, symbol) : c->OneState();
    if (s == nullptr) return 0;
    const uint32_t successor = s->Successor();
    if (successor != upBranch) {
      // A context that exists already: the new ones hang below it.
      if (successor == 0 || successor > heap_.Size() - kUnitSize) {
        damaged_ = true;
        return 0;
      }
      c = Ctx(successor);
      if (numPs == 0) return successor;
      break;
    }
    if (numPs == kMaxOrder) {
      damaged_ = true;
      return 0;
    }
    ps[numPs++] = s;
  }
  if (numPs == 0) return Offset(c);

  // The new contexts all hold the one symbol that followed in the text.
  if (upBranch == 0 || upBranch >= heap_.Size()) {
    damaged_ = true;
    return 0;
  }
  State up;
  // upBranch points into the text: the byte there is the symbol that followed, and upBranch+1 is
  // where the text continues after it.
  up.symbol = *Ptr(upBranch);
  up.SetSuccessor(upBranch + 1);
  if (c->NumStats() != 1) {
    // Only a real context has states to estimate from.
    if (Offset(c) <= heap_.Text()) return 0;
    const State* s = FindState(c, up.symbol);
    if (s == nullptr) return 0;
    // Worked: a state frequency of 5 gives cf 4; with SummFreq 30 and 6 states, s0 is 20, 8 <= 20
    // and 20 > 20 fails, so up.freq is 1. With cf 10 and s0 8, freq is 43/16 = 2 and up.freq is 3.
    const uint32_t cf = s->freq - 1u;
    const uint32_t s0 = c->SummFreq() - c->NumStats() - cf;
    uint32_t freq;
    if (2 * cf <= s0) {
      freq = 5 * cf > s0;
    } else if (s0 == 0) {
      damaged_ = true;
      return 0;
    } else {
      freq = (2 * cf + 3 * s0 - 1) / (2 * s0);
    }
    up.freq = static_cast<uint8_t>(1 + freq);
  } else {
    up.freq = c->OneState()->freq;
  }

  do {
    const uint32_t child = heap_.AllocContext();
    if (child == 0) return 0;
    Context* c1 = Ctx(child);
    c1->SetNumStats(1);
    *c1->OneState() = up;
    c1->SetSuffix(Offset(c));
    ps[--numPs]->SetSuccessor(child);
    c = c1;
  } while (numPs != 0);
  return Offset(c);
}

void PpmModel::UpdateModel() {
  const uint32_t fsSymbol = foundState_->symbol;
  const uint32_t fsFreq = foundState_->freq;
  uint32_t fSuccessor = foundState_->Successor();
  Context* mc = Ctx(minContext_);

  // The symbol gains in the next shorter context too.
  if (fsFreq < kMaxFreq / 4 && mc->Suffix() != 0) {
    Context* c = FollowContext(mc->Suffix());
    if (c == nullptr) return;
    if (c->NumStats() == 1) {
      State* s = c->OneState();
      if (s->freq < 32) ++s->freq;
    } else {
      State* s = FindState(c, fsSymbol);
      if (s == nullptr) return;
      if (s != StatesAt(c->Stats()) && s[0].freq >= s[-1].freq) {
        SwapStates(&s[0], &s[-1]);
        --s;
      }
      if (s->freq < kMaxFreq - 9) {
        s->freq = static_cast<uint8_t>(s->freq + 2);
        c->SetSummFreq(c->SummFreq() + 2);
      }
    }
  }

  bool restart = false;
  // At the highest order the successor contexts are built straight away, and only a failure to
  // build them restarts the model.
  if (orderFall_ == 0) {
    const uint32_t next = CreateSuccessors(true);
    if (next != 0) {
      minContext_ = maxContext_ = next;
      foundState_->SetSuccessor(next);
      return;
    }
    restart = true;
  } else if (!heap_.AppendText(static_cast<uint8_t>(fsSymbol))) {
    restart = true;
  }

  uint32_t successor = heap_.Text();
  if (!restart && fSuccessor != 0) {
    // A successor at or below the text position is a raw text link and not yet a context.
    if (fSuccessor <= successor) {
      // A link into the text: the contexts it stands for are made now.
      fSuccessor = CreateSuccessors(false);
      restart = fSuccessor == 0;
    }
    // The new states link to fSuccessor only once orderFall_ reaches 0; otherwise they point at
    // the current text position.
    if (!restart && --orderFall_ == 0) {
      successor = fSuccessor;
      if (maxContext_ != minContext_) heap_.DropText();
    }
  } else if (!restart) {
    foundState_->SetSuccessor(successor);
    fSuccessor = minContext_;
  }

  // The symbol is added to every context escaped from on the way down.
  const uint32_t ns = mc->NumStats();
  // The current context's mass beyond one unit per state and beyond the found state's extra
  // frequency, used to weigh the new states.
  const uint32_t s0 = mc->SummFreq() - ns - (fsFreq - 1);
  int steps = 0;
  // Walks from maxContext along suffix links down to minContext, adding the symbol to each context
  // escaped from; a walk longer than kMaxOrder + 1 steps is treated as damage.
  for (uint32_t at = maxContext_; !restart && at != minContext_; ++steps) {
    Context* c = steps <= kMaxOrder ? FollowContext(at) : nullptr;
    if (c == nullptr) {
      damaged_ = true;
      return;
    }
    const uint32_t ns1 = c->NumStats();
    if (ns1 != 1) {
      if (CheckedStats(c) == nullptr) return;
      // An even state count fills its units exactly, so the new state needs one more unit.
      if ((ns1 & 1) == 0) {
        // The new state needs one more unit.
        const uint32_t grown = heap_.ExpandUnits(c->Stats(), ns1 >> 1);
        if (grown == 0) {
          restart = true;
          break;
        }
        c->SetStats(grown);
      }
      // SummFreq gains 1 when this context has fewer than half as many states as the current one,
      // and 2 more when it has at most a quarter and SummFreq is at most 8 per state.
      c->SetSummFreq(c->SummFreq() + (2 * ns1 < ns) +
                     2 * ((4 * ns1 <= ns) & (c->SummFreq() <= 8 * ns1)));
    } else {
      const uint32_t block = heap_.AllocUnits(0);
      if (block == 0) {
        restart = true;
        break;
      }
      State* s = StatesAt(block);
      *s = *c->OneState();
      c->SetStats(block);
      // A one-state context gets a states block; its state's frequency is doubled, or set to
      // kMaxFreq - 4 when doubling would come too close.
      if (s->freq < kMaxFreq / 4 - 1) {
        s->freq = static_cast<uint8_t>(s->freq * 2);
      } else {
        s->freq = kMaxFreq - 4;
      }
      c->SetSummFreq(s->freq + initEsc_ + (ns > 3));
    }
    // Worked: fsFreq 2 and SummFreq 10 give cf 64; with s0 20, sf is 30, 64 < 180, so cf = 1 + 1 +
    // 0 = 2 and SummFreq grows by 3.
    uint32_t cf = 2 * fsFreq * (c->SummFreq() + 6);
    const uint32_t sf = s0 + c->SummFreq();
    if (cf < 6 * sf) {
      cf = 1 + (cf > sf) + (cf >= 4 * sf);
      c->SetSummFreq(c->SummFreq() + 3);
    } else {
      cf = 4 + (cf >= 9 * sf) + (cf >= 12 * sf) + (cf >= 15 * sf);
      c->SetSummFreq(c->SummFreq() + cf);
    }
    State* s = StatesAt(c->Stats()) + ns1;
    s->SetSuccessor(successor);
    s->symbol = static_cast<uint8_t>(fsSymbol);
    s->freq = static_cast<uint8_t>(cf);
    c->SetNumStats(ns1 + 1);
    at = c->Suffix();
  }
  if (damaged_) return;
  if (restart) {
    // Out of memory: everything is forgotten, with the same order.
    Restart();
    // An escCount_ of 0 makes NextContext clear the mask, so no symbol stays masked after the
    // restart.
    escCount_ = 0;
    ++restarts_;
    return;
  }
  maxContext_ = minContext_ = fSuccessor;
}

void PpmModel::NextContext() {
  const uint32_t successor = foundState_->Successor();
  // At the highest order, a successor above the text is already a context and needs no update.
  if (orderFall_ == 0 && successor > heap_.Text()) {
    minContext_ = maxContext_ = successor;
    return;
  }
  UpdateModel();
  if (escCount_ == 0) ClearMask();
}

void PpmModel::Update1First() {
  Context* mc = Ctx(minContext_);
  // A first state with more than half of the context's total counts as a success.
  prevSuccess_ = 2 * foundState_->freq > mc->SummFreq();
  runLength_ += static_cast<int32_t>(prevSuccess_);
  mc->SetSummFreq(mc->SummFreq() + 4);
  foundState_->freq = static_cast<uint8_t>(foundState_->freq + 4);
  if (foundState_->freq > kMaxFreq) Rescale();
}

void PpmModel::Update1() {
  Context* mc = Ctx(minContext_);
  State* s = foundState_;
  s->freq = static_cast<uint8_t>(s->freq + 4);
  mc->SetSummFreq(mc->SummFreq() + 4);
  if (s[0].freq > s[-1].freq) {
    SwapStates(&s[0], &s[-1]);
    foundState_ = --s;
    if (s->freq > kMaxFreq) Rescale();
  }
}

void PpmModel::Update2() {
  Context* mc = Ctx(minContext_);
  foundState_->freq = static_cast<uint8_t>(foundState_->freq + 4);
  mc->SetSummFreq(mc->SummFreq() + 4);
  if (foundState_->freq > kMaxFreq) Rescale();
  // Raising escCount_ unmasks every symbol masked during this walk.
  ++escCount_;
  runLength_ = initRl_;
}

void PpmModel::UpdateBin() {
  foundState_->freq = static_cast<uint8_t>(foundState_->freq + (foundState_->freq < 128));
  prevSuccess_ = 1;
  ++runLength_;
}

uint16_t* PpmModel::BinSumm() {
  Context* mc = Ctx(minContext_);
  const State* rs = mc->OneState();
  const Context* suffix = FollowContext(mc->Suffix());
  if (suffix == nullptr) return nullptr;
  const uint32_t suffixStats = suffix->NumStats();
  // The unsigned subtraction also turns 0 into a huge value, so only 1 to 256 suffix states and
  // frequencies 1 to 128 pass.
  if (suffixStats - 1 > 255 || rs->freq - 1u > 127) {
    damaged_ = true;
    return nullptr;
  }
  hiBitsFlag_ = ppm::kHighBitsFlag[foundState_->symbol];
  // Bit 0x20 comes from runLength_ >> 26, which is set for negative run lengths and clear for
  // non-negative ones.
  return &binSumm_[rs->freq - 1][prevSuccess_ + ppm::kStatsToBinColumn[suffixStats - 1] +
                                 hiBitsFlag_ + 2 * ppm::kHighBitsFlag[rs->symbol] +
                                 ((runLength_ >> 26) & 0x20)];
}

See* PpmModel::MakeEscFreq(uint32_t numMasked, uint32_t* escFreq) {
  Context* mc = Ctx(minContext_);
  const uint32_t numStats = mc->NumStats();
  // A root with all 256 symbols escapes with a fixed estimate of 1.
  if (numStats == kRootSymbols) {
    *escFreq = 1;
    return &dummySee_;
  }
  const uint32_t nonMasked = numStats - numMasked;
  // The root has no suffix; a root that lost symbols counts it as empty.
  int suffixStats = 0;
  if (mc->Suffix() != 0) {
    const Context* suffix = FollowContext(mc->Suffix());
    if (suffix == nullptr) return nullptr;
    suffixStats = static_cast<int>(suffix->NumStats());
  }
  // The row depends on the unmasked count; the column adds 1 when the unmasked states number fewer
  // than the suffix's extra states, 2 for a total below 11 per state, 4 when more are masked than
  // unmasked, plus hiBitsFlag_.
  See* see = &see_[ppm::kStatsToSeeRow[nonMasked - 1]]
                  [(static_cast<int>(nonMasked) < suffixStats - static_cast<int>(numStats)) +
                   2 * (mc->SummFreq() < 11 * numStats) + 4 * (numMasked > nonMasked) +
                   hiBitsFlag_];
  *escFreq = see->Mean();
  return see;
}
