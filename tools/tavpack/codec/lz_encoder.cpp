#include "tavpack/codec/lz_encoder.h"

#include <algorithm>
#include <cstring>

#include "tavpack/codec/huffman_builder.h"

using namespace lz;

namespace tavpack {

namespace {

// Steps parsed before a chunk is weighed against the current block, and the
// most steps one block takes.
constexpr size_t kChunkSteps = 16384;
// The first chunk of a file is parsed with the prices of the file before (or
// a guess): it is kept short, so that the prices soon fit this file's data.
constexpr size_t kFirstChunkSteps = 1024;
constexpr size_t kMaxBlockSteps = 1u << 20;
// Matches of this length or more are taken without looking one byte ahead.
constexpr uint32_t kLazyLength = 32;
// Matches of this length or more are weighed against a shallow search at the
// next byte.
constexpr uint32_t kShallowLazyLength = 4;
// Matches of one search weighed against each other.
constexpr int kMaxCandidates = 8;
// Positions the optimal parser plans at once.
constexpr size_t kSegment = 16384;
// The history is cut back to one window once it grows past this.
constexpr size_t kHistoryLimit = 3 * static_cast<size_t>(kWindowSize);

inline uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  memcpy(&v, p, 2);
  return v;
}

// Appends the literal step of byte, its fields stored in place: a step put
// together on the stack and then copied whole would wait for those stores.
inline void AppendLiteral(std::vector<Step>* steps, uint8_t byte) {
  steps->emplace_back();
  Step& s = steps->back();
  s.main = byte;
  s.lengthSymbol = kNoSymbol;
  s.extraBits = 0;
  s.extra = 0;
  s.distanceSymbol = kNoSymbol;
  s.distanceBits = 0;
  s.low = kNoSymbol;
  s.distanceExtra = 0;
}

// MSB-first bit output.
class BitSink {
 public:
  explicit BitSink(std::vector<uint8_t>* out) : out_(out) {}
  void Put(uint32_t value, int bits) {
    if (bits == 0) return;
    acc_ = (acc_ << bits) | (value & ((1ull << bits) - 1));
    count_ += bits;
    while (count_ >= 8) {
      count_ -= 8;
      out_->push_back(static_cast<uint8_t>(acc_ >> count_));
    }
  }
  void Align() {
    if (count_ % 8) Put(0, 8 - count_ % 8);
  }

 private:
  std::vector<uint8_t>* out_;
  uint64_t acc_ = 0;
  int count_ = 0;
};

// The code lengths of the four tables; symbol 256 always has a code.
void TableLengths(const Frequencies& freqs, uint8_t* lengths) {
  uint32_t f[kTableLengths];
  memcpy(f, freqs.f, sizeof(f));
  f[kSymbolEndOfBlock] += 1;
  const int at[4] = {kMainAt, kDistanceAt, kLowAt, kLengthAt};
  const int size[4] = {kMainSymbols, kDistanceSymbols, kLowDistanceSymbols, kLengthSymbols};
  for (int t = 0; t < 4; ++t) {
    std::vector<uint8_t> l = BuildCodeLengths(f + at[t], size[t]);
    memcpy(lengths + at[t], l.data(), l.size());
  }
}

// The table header's symbols (0-15 differences, 16/17 repeats, 18/19 zeros)
// for lengths, coded against base.
struct HeaderSymbol {
  uint8_t symbol;
  uint8_t extraBits;
  uint8_t extra;
};

std::vector<HeaderSymbol> HeaderSymbols(const uint8_t* lengths, const uint8_t* base) {
  std::vector<HeaderSymbol> out;
  for (int i = 0; i < kTableLengths;) {
    int zeros = 0, same = 0;
    while (i + zeros < kTableLengths && lengths[i + zeros] == 0) ++zeros;
    while (i > 0 && i + same < kTableLengths && lengths[i + same] == lengths[i - 1]) ++same;
    if (zeros >= 11) {
      int n = std::min(zeros, 138);
      out.push_back({19, 7, static_cast<uint8_t>(n - 11)});
      i += n;
    } else if (zeros >= 3) {
      out.push_back({18, 3, static_cast<uint8_t>(zeros - 3)});
      i += zeros;
    } else if (same >= 11) {
      int n = std::min(same, 138);
      out.push_back({17, 7, static_cast<uint8_t>(n - 11)});
      i += n;
    } else if (same >= 3) {
      int n = std::min(same, 10);
      out.push_back({16, 3, static_cast<uint8_t>(n - 3)});
      i += n;
    } else {
      out.push_back({static_cast<uint8_t>((lengths[i] - base[i]) & 15), 0, 0});
      ++i;
    }
  }
  return out;
}

// Bits of the header after the alignment: sent to sink when it is given.
size_t WriteHeader(const uint8_t* lengths, const uint8_t* previous, bool keep, BitSink* sink) {
  static const uint8_t kZeros[kTableLengths] = {};
  std::vector<HeaderSymbol> symbols = HeaderSymbols(lengths, keep ? previous : kZeros);
  uint32_t freqs[kCodeLengthSymbols] = {};
  for (const HeaderSymbol& s : symbols) ++freqs[s.symbol];
  std::vector<uint8_t> codeLengths = BuildCodeLengths(freqs, kCodeLengthSymbols);
  size_t bits = 2;
  if (sink != nullptr) {
    sink->Put(0, 1);
    sink->Put(keep ? 1 : 0, 1);
  }
  // 4 bits per code length; 15 escapes a length of 15 (then 0) and runs of
  // 3 to 17 zero lengths (then the run minus 2).
  for (int i = 0; i < kCodeLengthSymbols;) {
    int run = 0;
    while (i + run < kCodeLengthSymbols && codeLengths[i + run] == 0) ++run;
    uint32_t first = codeLengths[i], second = 0;
    bool escaped = false;
    if (run >= 3) {
      run = std::min(run, 17);
      first = 15;
      second = static_cast<uint32_t>(run - 2);
      escaped = true;
      i += run;
    } else {
      escaped = first == 15;
      ++i;
    }
    bits += escaped ? 8 : 4;
    if (sink != nullptr) {
      sink->Put(first, 4);
      if (escaped) sink->Put(second, 4);
    }
  }
  std::vector<uint16_t> codes = CanonicalCodes(codeLengths.data(), kCodeLengthSymbols);
  for (const HeaderSymbol& s : symbols) {
    bits += codeLengths[s.symbol] + s.extraBits;
    if (sink != nullptr) {
      sink->Put(codes[s.symbol], codeLengths[s.symbol]);
      sink->Put(s.extra, s.extraBits);
    }
  }
  return bits;
}

// The shorter header form: against the previous lengths (true) or from zero.
bool KeepPrevious(const uint8_t* lengths, const uint8_t* previous, size_t* bits) {
  size_t fresh = WriteHeader(lengths, previous, false, nullptr);
  size_t delta = WriteHeader(lengths, previous, true, nullptr);
  *bits = std::min(fresh, delta);
  return delta < fresh;
}

}  // namespace

// What the decoder keeps from step to step and file to file.
struct LzEncoder::State {
  Recent recent;
  uint8_t previousLengths[kTableLengths] = {};
  bool inFileBlock = false;  // a block of this file was started (tables live)
  // Prices of the tables the last chunk would have had: what the parsers
  // weigh moves by. pricesKnown is false until a chunk of data was seen.
  Prices prices;
  bool pricesKnown = false;
};

class LzEncoder::Writer {
 public:
  Writer(State* state, std::vector<uint8_t>* out) : state_(state), sink_(out) {}

  static Frequencies Count(const Step* steps, size_t n) {
    Frequencies f;
    for (size_t i = 0; i < n; ++i) f.Count(steps[i]);
    return f;
  }

  // Estimated bits of a block with these frequencies, header included;
  // lengths receives its code lengths.
  size_t Estimate(const Frequencies& f, uint8_t* lengths) const {
    TableLengths(f, lengths);
    size_t bits = 0;
    KeepPrevious(lengths, state_->previousLengths, &bits);
    for (int i = 0; i < kTableLengths; ++i) bits += static_cast<size_t>(f.f[i]) * lengths[i];
    return bits;
  }

  // counted: the frequencies of the n steps.
  void Block(const Step* steps, size_t n, const Frequencies& counted) {
    std::vector<uint8_t> lowSent = LowSymbols(steps, n);
    Frequencies f = counted;
    for (int i = kLowAt; i < kLengthAt; ++i) f.f[i] = 0;
    for (uint8_t low : lowSent)
      if (low != kNoSymbol) ++f.f[kLowAt + low];
    uint8_t lengths[kTableLengths];
    TableLengths(f, lengths);

    if (state_->inFileBlock) {
      PutMain(kSymbolEndOfBlock);
      sink_.Put(1, 1);
    }
    sink_.Align();
    size_t bits = 0;
    bool keep = KeepPrevious(lengths, state_->previousLengths, &bits);
    WriteHeader(lengths, state_->previousLengths, keep, &sink_);
    memcpy(state_->previousLengths, lengths, sizeof(lengths));
    state_->inFileBlock = true;
    for (int i = 0; i < kTableLengths; ++i) lengths_[i] = lengths[i];
    const int at[4] = {kMainAt, kDistanceAt, kLowAt, kLengthAt};
    const int size[4] = {kMainSymbols, kDistanceSymbols, kLowDistanceSymbols, kLengthSymbols};
    for (int t = 0; t < 4; ++t) {
      std::vector<uint16_t> c = CanonicalCodes(lengths + at[t], size[t]);
      std::copy(c.begin(), c.end(), codes_ + at[t]);
    }

    for (size_t i = 0; i < n; ++i) {
      const Step& s = steps[i];
      PutMain(s.main);
      if (s.lengthSymbol != kNoSymbol) Put(kLengthAt + s.lengthSymbol);
      sink_.Put(s.extra, s.extraBits);
      if (s.distanceSymbol == kNoSymbol) continue;
      Put(kDistanceAt + s.distanceSymbol);
      sink_.Put(s.distanceExtra, s.distanceBits);
      if (lowSent[i] != kNoSymbol) Put(kLowAt + lowSent[i]);
    }
  }

  void EndFile() {
    PutMain(kSymbolEndOfBlock);
    // 0 1: the next file starts with tables of its own.
    sink_.Put(1, 2);
    sink_.Align();
    state_->inFileBlock = false;
  }

 private:
  void Put(int index) { sink_.Put(codes_[index], lengths_[index]); }
  void PutMain(uint32_t symbol) { Put(kMainAt + static_cast<int>(symbol)); }

  // The low symbol each far distance sends (kNoSymbol: none, the decoder repeats
  // the last low bits). Symbol 16 makes the decoder take the last low bits
  // for this distance and the next 15 far ones of the block, so it is sent
  // only where all of them share those bits.
  static std::vector<uint8_t> LowSymbols(const Step* steps, size_t n) {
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

  State* state_;
  BitSink sink_;
  uint8_t lengths_[kTableLengths] = {};
  uint16_t codes_[kTableLengths] = {};
};

LzEncoder::LzEncoder(int level) : state_(new State) {
  // depth, nice length, lazy, optimal passes (0: lazy or greedy parsing)
  static const Settings kSettings[5] = {
      {8, 24, false, 0}, {24, 48, true, 0}, {48, 96, true, 0}, {48, 64, true, 1}, {256, 257, true, 2}};
  settings_ = kSettings[std::min(std::max(level, kFastestLevel), kBestLevel) - 1];
  if (settings_.passes > 0) optimal_.reset(new OptimalParser(settings_.depth, settings_.nice));
}

LzEncoder::~LzEncoder() = default;

void LzEncoder::StartFile(bool solid) {
  if (!solid) {
    history_.clear();
    *state_ = State();
  }
  state_->inFileBlock = false;
}

std::vector<uint8_t> LzEncoder::Encode(const uint8_t* data, size_t size, bool solid,
                                       void (*progress)(void*, uint64_t), void* context) {
  StartFile(solid);
  bool rebuild = !solid || history_.size() + size > kHistoryLimit;
  if (solid && history_.size() > kWindowSize && rebuild) {
    history_.erase(history_.begin(), history_.end() - kWindowSize);
  }
  size_t start = history_.size();
  history_.insert(history_.end(), data, data + size);
  if (rebuild) {
    finder_.Attach(history_.data(), history_.size());
    for (size_t p = 0; p < start; ++p) finder_.Insert(p);
    if (optimal_) optimal_->Attach(history_.data(), history_.size(), start);
  } else {
    finder_.Extend(history_.data(), history_.size());
    if (optimal_) optimal_->Extend(history_.data(), history_.size());
  }
  pos_ = start;

  std::vector<uint8_t> out;
  Writer writer(state_.get(), &out);
  // The steps of the current block, then those of the chunk just parsed.
  std::vector<Step>& steps = steps_;
  steps.clear();
  Frequencies blockFreqs;
  size_t blockBits = 0;  // Estimate of the block's steps
  size_t end = history_.size();
  do {
    size_t blockSteps = steps.size();
    size_t before = pos_;
    if (optimal_)
      ParseOptimal(std::min(end, pos_ + kSegment), &steps);
    else
      Parse(end, &steps, blockSteps + (pos_ == start ? kFirstChunkSteps : kChunkSteps));
    if (progress != nullptr) progress(context, pos_ - before);
    Frequencies chunkFreqs = Writer::Count(steps.data() + blockSteps, steps.size() - blockSteps);
    // The code lengths of the block as it is after this chunk.
    uint8_t lengths[kTableLengths];
    if (blockSteps > 0) {
      Frequencies joined = blockFreqs;
      joined.Add(chunkFreqs);
      uint8_t chunkLengths[kTableLengths];
      size_t joinedBits = writer.Estimate(joined, lengths);
      size_t chunkBits = writer.Estimate(chunkFreqs, chunkLengths);
      bool join = blockSteps < kMaxBlockSteps && joinedBits <= blockBits + chunkBits;
      if (join) {
        blockBits = joinedBits;
      } else {
        writer.Block(steps.data(), blockSteps, blockFreqs);
        steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(blockSteps));
        blockFreqs = Frequencies();
        // The header is now coded against the block just written.
        blockBits = writer.Estimate(chunkFreqs, lengths);
      }
    } else {
      blockBits = writer.Estimate(chunkFreqs, lengths);
    }
    blockFreqs.Add(chunkFreqs);
    // The next chunk is priced with the tables the block would have now.
    state_->prices.Set(lengths);
    state_->pricesKnown = true;
  } while (pos_ < end);
  writer.Block(steps.data(), steps.size(), blockFreqs);
  writer.EndFile();
  return out;
}

void LzEncoder::ParseOptimal(size_t end, std::vector<Step>* steps) {
  const uint8_t* data = history_.data();
  optimal_->Collect(&finder_, data, pos_, end);
  // Without tables to go by, the first parse only serves to find some.
  int passes = settings_.passes + (state_->pricesKnown ? 0 : 1);
  Prices prices = state_->prices;
  std::vector<Move> moves;
  for (int pass = 0; pass < passes; ++pass) {
    if (pass > 0) {
      Frequencies f;
      size_t at = pos_;
      for (const Move& m : moves) {
        f.Count(MakeStep(m, data[at]));
        at += m.length;
      }
      uint8_t lengths[kTableLengths];
      TableLengths(f, lengths);
      prices.Set(lengths);
    }
    moves.clear();
    optimal_->Choose(prices, state_->recent, &moves);
  }
  for (const Move& m : moves) {
    steps->push_back(MakeStep(m, data[pos_]));
    state_->recent.Apply(m);
    pos_ += m.length;
  }
}

void LzEncoder::Parse(size_t end, std::vector<Step>* steps, size_t maxSteps) {
  const Recent& recent = state_->recent;
  const Prices& prices = state_->prices;
  const uint8_t* data = history_.data();
  // Bits a move saves against sending its bytes as literals.
  auto value = [&](size_t pos, const Move& m) {
    int32_t bits = 0;
    for (uint32_t i = 0; i < m.length; ++i) bits += prices.Literal(data[pos + i]);
    return bits - static_cast<int32_t>(prices.Of(m, 0));
  };
  struct Choice {
    Move move;
    int32_t value = 0;
  };
  // The candidates of one position share their literal prices: summed once,
  // as far as the longest needs.
  uint32_t literalSums[lz::kMaxLongMatch + 1];
  uint32_t summed = 0;
  auto consider = [&](size_t pos, Choice* best, const Move& m) {
    // A local count and sum: the sums' stores cannot then alias them, and
    // each sum is not read back from the one just stored.
    uint32_t n = summed, sum = literalSums[n];
    for (; n < m.length; ++n) literalSums[n + 1] = sum += prices.Literal(data[pos + n]);
    summed = n;
    int32_t v = static_cast<int32_t>(literalSums[m.length]) - static_cast<int32_t>(prices.Of(m, 0));
    if (v > best->value) *best = {m, v};
  };
  size_t lastUseful = pos_;
  int depth = settings_.depth;
  // The best move at pos, into *chosen (where a returned one would be put
  // together in memory field by field, then read back whole at once).
  auto choose = [&](size_t pos, Choice* chosen) {
    Choice& best = *chosen;
    best = Choice();
    literalSums[0] = 0;
    summed = 0;
    uint32_t maxLength = static_cast<uint32_t>(std::min<size_t>(kMaxMatch, end - pos));
    if (maxLength < 2) return;
    uint32_t reach = static_cast<uint32_t>(std::min<size_t>(pos, kMaxDistance));
    // This search's first reads, and those of the next byte's, whose search
    // (the look-ahead, or the next step after a literal) usually follows.
    finder_.Prefetch(pos);
    finder_.Prefetch(pos + 1);
    Move m;
    for (int k = 0; k < kOldDistances; ++k) {
      uint32_t d = recent.old[k];
      // Most recent distances fail at once: two bytes compared settle it.
      if (d == 0 || d > reach || Load16(data + pos) != Load16(data + pos - d)) continue;
      uint32_t length = finder_.CommonLength(pos, pos - d, maxLength);
      if (length < 2) continue;
      m.distance = d;
      // The last match may be a long one, longer than other kinds can be.
      if (k == 0 && recent.repeatLength != 0 && recent.repeatLength <= end - pos &&
          (length >= recent.repeatLength ||
           (length == kMaxMatch &&
            finder_.CommonLength(pos, pos - d, recent.repeatLength) == recent.repeatLength))) {
        m.kind = MoveKind::kRepeat;
        m.length = static_cast<uint16_t>(recent.repeatLength);
        consider(pos, &best, m);
      }
      m.kind = MoveKind::kOld;
      m.old = static_cast<uint8_t>(k);
      m.length = static_cast<uint16_t>(length);
      consider(pos, &best, m);
    }
    // Every match longer than the nearer ones: a shorter one nearby may
    // cost fewer bits than a longer one far away.
    Match found[kMaxCandidates];
    int n = finder_.Matches(pos, maxLength, reach, depth, settings_.nice, found, kMaxCandidates);
    for (int i = 0; i < n; ++i) {
      if (found[i].length < MinLongLength(found[i].distance)) continue;
      m.kind = MoveKind::kLong;
      m.length = static_cast<uint16_t>(finder_.LongestLongMatch(pos, found[i], end));
      m.distance = found[i].distance;
      consider(pos, &best, m);
    }
    uint32_t pair = finder_.PairDistance(pos);
    if (pair != 0 && pair <= kMaxShortDistance && pair <= reach) {
      m.kind = MoveKind::kShort;
      m.length = 2;
      m.distance = pair;
      consider(pos, &best, m);
    }
  };

  // Taking c instead of the literal and next: what is left of next's bytes
  // past c's end still matches at next's distance, worth a match of its own
  // when long enough (cheaper when that distance is a recent one then).
  auto rest = [&](const Choice& c, const Choice& next) {
    if (next.move.length + 1u <= c.move.length) return 0;
    Recent after = recent;
    after.Apply(c.move);
    Move tail;
    tail.length = static_cast<uint16_t>(next.move.length + 1u - c.move.length);
    tail.distance = next.move.distance;
    tail.kind = MoveKind::kLong;
    for (int k = 0; k < kOldDistances; ++k) {
      if (after.old[k] == tail.distance) {
        tail.kind = MoveKind::kOld;
        tail.old = static_cast<uint8_t>(k);
        break;
      }
    }
    uint32_t shortest = tail.kind == MoveKind::kOld ? 2 : MinLongLength(tail.distance);
    if (tail.length < shortest) return 0;
    return std::max(0, value(pos_ + c.move.length, tail));
  };

  bool haveNext = false;
  Choice next;
  size_t searchAt = pos_;  // positions before it go as literals, unsearched
  size_t lastMatch = pos_;
  while (pos_ < end && steps->size() < maxSteps) {
    if (pos_ < searchAt) {
      AppendLiteral(steps, data[pos_]);
      finder_.Insert(pos_++);
      continue;
    }
    depth = pos_ - lastUseful < kBarrenRun ? settings_.depth : BarrenDepth(settings_.depth);
    Choice c;
    if (haveNext)
      c = next;
    else
      choose(pos_, &c);
    haveNext = false;
    finder_.Insert(pos_);
    if (c.move.kind == MoveKind::kLiteral)
      searchAt = pos_ + 1 + SkipAfterMiss(pos_ - lastMatch);
    else
      lastMatch = pos_;
    // A long enough match is taken as it is: a later one rarely beats it.
    if (settings_.lazy && c.move.kind != MoveKind::kLiteral && c.move.length < kLazyLength &&
        pos_ + 1 < end) {
      // Past a real match, a better one at the next byte is rare: a shallow
      // search finds most of those.
      if (c.move.length >= kShallowLazyLength) depth = depth / 4 + 1;
      choose(pos_ + 1, &next);
      if (next.value > c.value + rest(c, next)) {
        c = Choice();
        haveNext = true;
      }
    }
    AppendLiteral(steps, data[pos_]);
    if (c.move.kind != MoveKind::kLiteral) SetMatchStep(c.move, &steps->back());
    if (c.move.length >= kUsefulLength) lastUseful = pos_;
    state_->recent.Apply(c.move);
    if (c.move.length > 1) finder_.Prefetch(pos_ + c.move.length);
    for (uint32_t i = 1; i < c.move.length; ++i) finder_.Insert(pos_ + i);
    pos_ += c.move.length;
  }
}

}  // namespace tavpack
