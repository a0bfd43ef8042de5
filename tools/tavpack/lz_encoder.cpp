/*
 * Turns a file's bytes into a stream of Huffman-coded LZ blocks. Encode appends the bytes to a
 * history buffer and parses them into Steps a chunk at a time through Parse and the match finder.
 * After each chunk it decides by estimated size whether the chunk joins the current block or the
 * block is written first. Writer builds four code tables for a block, writes their header either
 * fresh or against the previous block's lengths, then sends each step through BitSink, most
 * significant bit first. State carries recent distances, the repeat length, the last table lengths
 * and per-literal costs from file to file when encoding is solid, and is reset otherwise.
 */
#include "tavpack/lz_encoder.h"

#include <algorithm>
#include <cstring>

#include "tavpack/huffman_builder.h"

using namespace lz;

namespace tavpack {

namespace {

// Marks a Step field (length, distance or low symbol) that sends nothing.
constexpr uint8_t kNone = 0xFF;
// Steps parsed before a chunk is weighed against the current block, and the
// most steps one block takes.
constexpr size_t kChunkSteps = 16384;
// A chunk is joined only while the block has fewer steps than this, so a block can pass it by less
// than one chunk.
constexpr size_t kMaxBlockSteps = 1u << 20;
// The history is cut back to one window once it grows past this.
constexpr size_t kHistoryLimit = 3 * static_cast<size_t>(kWindowSize);
// Longest match the parser takes: what every kind of match can carry.
constexpr uint32_t kMaxMatch = kMaxOldDistanceMatch;
// Matches reach back at most this far, and never before the start of the history (see reach in
// Parse).
constexpr uint32_t kMaxDistance = kWindowSize - 1;

// The four alphabets' code lengths, codes and counts sit one after another in arrays of
// kTableLengths: main, distance, low distance, length.
constexpr int kMainAt = 0;
constexpr int kDistanceAt = kMainSymbols;
constexpr int kLowAt = kDistanceAt + kDistanceSymbols;
constexpr int kLengthAt = kLowAt + kLowDistanceSymbols;

// Scans down from the highest slot to the first whose base is not above offset, so kLengthBase
// must rise; the extra bits then carry offset minus that base.
int LengthSlot(uint32_t offset) {  // offset = length minus the slot's minimum
  int slot = kLengthSymbols - 1;
  while (kLengthBase[slot] > offset) --slot;
  return slot;
}

// Slot bases are stored for distance minus one; upper_bound finds the first base above it, and the
// slot before that is the last base not above it, so a distance of a slot's base plus one maps to
// that slot.
int DistanceSlot(uint32_t distance) {
  const uint32_t* begin = kDistanceSlots.base;
  return static_cast<int>(std::upper_bound(begin, begin + kDistanceSymbols, distance - 1) -
                          begin) -
         1;
}

// Long matches code their length reduced by this, so at distances past the thresholds a match
// needs 4 or 5 bytes rather than 3 to be coded.
uint32_t Bonus(uint32_t distance) {
  return (distance >= kBonusDistance1 ? 1 : 0) + (distance >= kBonusDistance2 ? 1 : 0);
}

// MSB-first bit output.
class BitSink {
 public:
  explicit BitSink(std::vector<uint8_t>* out) : out_(out) {}
  void Put(uint32_t value, int bits) {
    if (bits == 0) return;
    // The mask keeps stray high bits of value out; older bits shift out of the 64-bit accumulator,
    // and only the low count_ bits are still pending, fewer than 8 after each call.
    acc_ = (acc_ << bits) | (value & ((1ull << bits) - 1));
    count_ += bits;
    while (count_ >= 8) {
      count_ -= 8;
      out_->push_back(static_cast<uint8_t>(acc_ >> count_));
    }
  }
  void Align() {
    // Pads with zero bits to the next byte; nothing is written when already aligned.
    if (count_ % 8) Put(0, 8 - count_ % 8);
  }

 private:
  std::vector<uint8_t>* out_;
  uint64_t acc_ = 0;
  int count_ = 0;
};

struct Frequencies {
  uint32_t f[kTableLengths] = {};
  void Add(const Frequencies& other) {
    for (int i = 0; i < kTableLengths; ++i) f[i] += other.f[i];
  }
};

// The code lengths of the four tables; symbol 256 always has a code.
void TableLengths(const Frequencies& freqs, uint8_t* lengths) {
  // A copy, so the caller's counts stay as they were.
  uint32_t f[kTableLengths];
  memcpy(f, freqs.f, sizeof(f));
  // Every block ends with the end-of-block symbol, so it must get a code even when never counted.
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

// Greedy, in order of preference: zero runs of 11 to 138 (symbol 19) or 3 to 10 (18), runs of the
// length just before of 11 to 138 (17) or 3 to 10 (16), else one difference; longer runs are
// split. For lengths 5,5,5,5 the first gives a difference symbol and the other three give symbol
// 16 with extra 0.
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
      // The change from base modulo 16; against the zero base it is the length itself.
      out.push_back({static_cast<uint8_t>((lengths[i] - base[i]) & 15), 0, 0});
      ++i;
    }
  }
  return out;
}

// Bits of the header after the alignment: sent to sink when it is given.
size_t WriteHeader(const uint8_t* lengths, const uint8_t* previous, bool keep, BitSink* sink) {
  // Measuring and writing share this one path, so the size KeepPrevious reports is what Block
  // writes.
  static const uint8_t kZeros[kTableLengths] = {};
  std::vector<HeaderSymbol> symbols = HeaderSymbols(lengths, keep ? previous : kZeros);
  uint32_t freqs[kCodeLengthSymbols] = {};
  for (const HeaderSymbol& s : symbols) ++freqs[s.symbol];
  std::vector<uint8_t> codeLengths = BuildCodeLengths(freqs, kCodeLengthSymbols);
  // Counts the two flag bits: a zero bit, then whether the lengths are coded against the previous
  // ones.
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
    // Example: five zero code lengths go out as 15 then 3 in 8 bits; a length that is itself 15
    // goes out as 15 then 0. Runs over 17 take another escape.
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
  // The header symbols are coded with canonical codes of the lengths just sent.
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
  // Both forms are measured without writing; a tie picks the fresh form.
  size_t fresh = WriteHeader(lengths, previous, false, nullptr);
  size_t delta = WriteHeader(lengths, previous, true, nullptr);
  *bits = std::min(fresh, delta);
  return delta < fresh;
}

}  // namespace

// One coded step: its main symbol and what follows it.
struct LzEncoder::Step {
  // Fields left at kNone or zero bits send nothing, so Block sends every step the same way.
  uint16_t main;
  uint8_t lengthSymbol;  // old-distance matches: the length table's symbol
  uint8_t extraBits;     // length bits, or the short match's distance bits
  uint32_t extra;
  uint8_t distanceSymbol;  // long matches
  uint8_t distanceBits;    // bits sent directly (above the low 4 for far slots)
  uint8_t low;             // far slots: the low 4 bits
  // Near slots: all extra distance bits; far slots: the bits above the low 4.
  uint32_t distanceExtra;
};

// What the decoder keeps from step to step and file to file.
struct LzEncoder::State {
  // Most recent distance first; 0 marks an empty entry, which Parse skips.
  uint32_t old[kOldDistances] = {};
  // Length the repeat symbol reuses with old[0]; 0 means no repeat is offered.
  uint32_t repeatLength = 0;
  uint8_t previousLengths[kTableLengths] = {};
  bool inFileBlock = false;  // a block of this file was started (tables live)
  // What each literal cost in the last chunk: matches must beat that.
  uint8_t literalBits[256];
  // After a reset every literal is taken as 8 bits until the first chunk is counted.
  State() { memset(literalBits, 8, sizeof(literalBits)); }
};

namespace {

enum Kind { kLiteral, kRepeat, kOld, kShort, kLong };

// A literal has value 0, so a match is taken only when it saves at least one estimated bit over
// literals.
struct Choice {
  Kind kind = kLiteral;
  uint32_t length = 1;
  uint32_t distance = 0;
  int old = 0;
  int value = 0;  // bits saved against literals, roughly
};

// Rough bit costs of the ways to code a match, before any table is known.
int LongCost(uint32_t length, uint32_t distance) {
  // A flat 10 bits stands for the main and distance symbols, plus the slot's direct distance bits
  // and the length's extra bits.
  int slot = DistanceSlot(distance);
  return 10 + kDistanceSlots.bits[slot] + kLengthBits[LengthSlot(length - Bonus(distance) - 3)];
}
// 7 bits plus the index k, so older entries cost more, plus the length's extra bits.
int OldCost(int k, uint32_t length) { return 7 + k + kLengthBits[LengthSlot(length - 2)]; }

}  // namespace

// Holds the current block's code lengths and codes; Block sets them before any step is sent.
class LzEncoder::Writer {
 public:
  Writer(State* state, std::vector<uint8_t>* out) : state_(state), sink_(out) {}

  static Frequencies Count(const std::vector<Step>& steps) {
    Frequencies f;
    for (const Step& s : steps) {
      ++f.f[kMainAt + s.main];
      if (s.lengthSymbol != kNone) ++f.f[kLengthAt + s.lengthSymbol];
      if (s.distanceSymbol != kNone) ++f.f[kDistanceAt + s.distanceSymbol];
      if (s.low != kNone) ++f.f[kLowAt + s.low];
    }
    return f;
  }

  // Estimated bits of a block with these frequencies, header included.
  size_t Estimate(const Frequencies& f) const {
    uint8_t lengths[kTableLengths];
    TableLengths(f, lengths);
    size_t bits = 0;
    KeepPrevious(lengths, state_->previousLengths, &bits);
    for (int i = 0; i < kTableLengths; ++i) bits += static_cast<size_t>(f.f[i]) * lengths[i];
    return bits;
  }

  void Block(const std::vector<Step>& steps) {
    std::vector<uint8_t> lowSent = LowSymbols(steps);
    Frequencies f = Count(steps);
    // Low counts are replaced by the symbols actually sent, since repeats and kNone entries change
    // them.
    for (int i = kLowAt; i < kLengthAt; ++i) f.f[i] = 0;
    for (uint8_t low : lowSent)
      if (low != kNone) ++f.f[kLowAt + low];
    uint8_t lengths[kTableLengths];
    TableLengths(f, lengths);

    // Between blocks of one file: end-of-block, then a 1 bit; EndFile writes 0 then 1 instead.
    if (state_->inFileBlock) {
      PutMain(kSymbolEndOfBlock);
      sink_.Put(1, 1);
    }
    sink_.Align();
    size_t bits = 0;
    // Must run before previousLengths is overwritten below.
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

    // Per step: main symbol, length symbol, extra bits, then for long matches the distance symbol,
    // direct bits and low symbol.
    for (size_t i = 0; i < steps.size(); ++i) {
      const Step& s = steps[i];
      PutMain(s.main);
      if (s.lengthSymbol != kNone) Put(kLengthAt + s.lengthSymbol);
      sink_.Put(s.extra, s.extraBits);
      if (s.distanceSymbol == kNone) continue;
      Put(kDistanceAt + s.distanceSymbol);
      sink_.Put(s.distanceExtra, s.distanceBits);
      if (lowSent[i] != kNone) Put(kLowAt + lowSent[i]);
    }
  }

  // With inFileBlock false the next file's first block writes no end-of-block before its header;
  // previousLengths stay, so a solid file may code its first header against them.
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

  // The low symbol each far distance sends (kNone: none, the decoder repeats
  // the last low bits). Symbol 16 makes the decoder take the last low bits
  // for this distance and the next 15 far ones of the block, so it is sent
  // only where all of them share those bits.
  static std::vector<uint8_t> LowSymbols(const std::vector<Step>& steps) {
    // Example: if the low last sent is 7 and the block's last five far distances all have low 7,
    // needed shrinks to 5, so the first gets the repeat symbol and the other four send nothing.
    std::vector<size_t> far;
    for (size_t i = 0; i < steps.size(); ++i)
      if (steps[i].low != kNone) far.push_back(i);
    // sameRun[j]: how many far distances from j on share its low bits.
    std::vector<uint32_t> sameRun(far.size() + 1, 0);
    for (size_t j = far.size(); j-- > 0;) {
      bool same = j + 1 < far.size() && steps[far[j + 1]].low == steps[far[j]].low;
      sameRun[j] = same ? sameRun[j + 1] + 1 : 1;
    }
    std::vector<uint8_t> sent(steps.size(), kNone);
    // lastLow starts at 0 in each block.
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

// The level is clamped before indexing; rows give the finder's depth and nice length and whether
// Parse looks one byte ahead, which only the lowest level does not.
LzEncoder::LzEncoder(int level) : state_(new State) {
  static const Settings kSettings[5] = {
      {8, 24, false}, {24, 48, true}, {48, 96, true}, {160, 192, true}, {768, 257, true}};
  settings_ = kSettings[std::min(std::max(level, kFastestLevel), kBestLevel) - 1];
}

LzEncoder::~LzEncoder() = default;

// A non-solid file drops the history and all State, so no distance or previous table carries over;
// both kinds start a new sequence of blocks.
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
  // The finder is rebuilt for a non-solid file or when the history would pass three windows.
  bool rebuild = !solid || history_.size() + size > kHistoryLimit;
  // Keeps only the last window of earlier data, all a match can reach.
  if (solid && history_.size() > kWindowSize && rebuild) {
    history_.erase(history_.begin(), history_.end() - kWindowSize);
  }
  size_t start = history_.size();
  history_.insert(history_.end(), data, data + size);
  // The finder gets the new buffer and every kept earlier position, so matches reach into the
  // previous file's data.
  if (rebuild) {
    finder_.Attach(history_.data(), history_.size());
    for (size_t p = 0; p < start; ++p) finder_.Insert(p);
  } else {
    finder_.Extend(history_.data(), history_.size());
  }
  pos_ = start;

  std::vector<uint8_t> out;
  Writer writer(state_.get(), &out);
  std::vector<Step> block, chunk;
  Frequencies blockFreqs;
  size_t end = history_.size();
  // Runs at least once, so an empty file still gets one block, holding only its header and
  // end-of-block.
  do {
    chunk.clear();
    size_t before = pos_;
    Parse(end, &chunk, kChunkSteps);
    if (progress != nullptr) progress(context, pos_ - before);
    Frequencies chunkFreqs = Writer::Count(chunk);
    uint8_t lengths[kTableLengths];
    TableLengths(chunkFreqs, lengths);
    // The costs of this chunk guide the parse of the next; bytes without a code are taken as 12
    // bits.
    for (int b = 0; b < 256; ++b) state_->literalBits[b] = lengths[b] != 0 ? lengths[b] : 12;
    if (!block.empty()) {
      Frequencies joined = blockFreqs;
      joined.Add(chunkFreqs);
      // Example: with a block of 1000 estimated bits, a chunk of 400 and 1350 for both together,
      // the chunk joins, since 1350 is at most 1400.
      bool join = block.size() < kMaxBlockSteps &&
                  writer.Estimate(joined) <= writer.Estimate(blockFreqs) + writer.Estimate(chunkFreqs);
      if (!join) {
        writer.Block(block);
        block.clear();
        blockFreqs = Frequencies();
      }
    }
    block.insert(block.end(), chunk.begin(), chunk.end());
    blockFreqs.Add(chunkFreqs);
  } while (pos_ < end);
  writer.Block(block);
  writer.EndFile();
  return out;
}

// Greedy parse of up to maxSteps steps from pos_ to end, with an optional look one byte ahead; it
// updates the distances in State as steps are taken.
void LzEncoder::Parse(size_t end, std::vector<Step>* steps, size_t maxSteps) {
  State& st = *state_;
  const uint8_t* data = history_.data();
  // Bits the bytes at pos would take as literals.
  auto literals = [&](size_t pos, uint32_t length) {
    int bits = 0;
    for (uint32_t i = 0; i < length; ++i) bits += st.literalBits[data[pos + i]];
    return bits;
  };
  auto choose = [&](size_t pos) {
    Choice best;
    uint32_t maxLength = static_cast<uint32_t>(std::min<size_t>(kMaxMatch, end - pos));
    // No match is shorter than 2 bytes.
    if (maxLength < 2) return best;
    uint32_t reach = static_cast<uint32_t>(std::min<size_t>(pos, kMaxDistance));
    for (int k = 0; k < kOldDistances; ++k) {
      uint32_t d = st.old[k];
      if (d == 0 || d > reach) continue;
      uint32_t length = finder_.CommonLength(pos, pos - d, maxLength);
      if (length < 2) continue;
      // The repeat symbol codes old[0] with exactly the last length, taken as 5 bits.
      if (k == 0 && st.repeatLength != 0 && length >= st.repeatLength) {
        int value = literals(pos, st.repeatLength) - 5;
        if (value > best.value) best = {kRepeat, st.repeatLength, d, 0, value};
      }
      int value = literals(pos, length) - OldCost(k, length);
      if (value > best.value) best = {kOld, length, d, k, value};
    }
    Match m = finder_.Longest(pos, maxLength, reach, settings_.depth, settings_.nice);
    // The coded length must stay at least 3 after the bonus is taken off.
    if (m.length >= 3 && m.length >= 3 + Bonus(m.distance)) {
      int value = literals(pos, m.length) - LongCost(m.length, m.distance);
      if (value > best.value) best = {kLong, m.length, m.distance, 0, value};
    }
    uint32_t pair = finder_.PairDistance(pos);
    // Short matches are 2 bytes within 256; the slot is the last whose base plus one is not above
    // the distance.
    if (pair != 0 && pair <= 256 && pair <= reach) {
      int slot = 7;
      while (kShortBase[slot] + 1u > pair) --slot;
      int value = literals(pos, 2) - (8 + kShortBits[slot]);
      if (value > best.value) best = {kShort, 2, pair, 0, value};
    }
    return best;
  };

  bool haveNext = false;
  Choice next;
  while (pos_ < end && steps->size() < maxSteps) {
    Choice c = haveNext ? next : choose(pos_);
    haveNext = false;
    // Inserting pos_ first lets the look-ahead find a match at distance 1.
    finder_.Insert(pos_);
    if (settings_.lazy && c.kind != kLiteral && c.length < settings_.nice && pos_ + 1 < end) {
      next = choose(pos_ + 1);
      // When the next position does better, a literal goes out now and next is used on the next
      // pass; a literal leaves State unchanged, so next stays valid.
      if (next.value > c.value) {
        c = Choice();
        haveNext = true;
      }
    }
    Step s = {0, kNone, 0, 0, kNone, 0, kNone, 0};
    switch (c.kind) {
      case kLiteral:
        s.main = data[pos_];
        break;
      case kRepeat:
        s.main = kSymbolRepeatMatch;
        break;
      case kOld: {
        s.main = static_cast<uint16_t>(kSymbolOldDistance + c.old);
        int slot = LengthSlot(c.length - 2);
        s.lengthSymbol = static_cast<uint8_t>(slot);
        s.extraBits = kLengthBits[slot];
        s.extra = c.length - 2 - kLengthBase[slot];
        // The used entry moves to the front and those before it move down: with old a, b, c, d and
        // k 2 it becomes c, a, b, d.
        for (int i = c.old; i > 0; --i) st.old[i] = st.old[i - 1];
        st.old[0] = c.distance;
        st.repeatLength = c.length;
        break;
      }
      case kShort: {
        int slot = 7;
        while (kShortBase[slot] + 1u > c.distance) --slot;
        s.main = static_cast<uint16_t>(kSymbolShortMatch + slot);
        s.extraBits = kShortBits[slot];
        s.extra = c.distance - 1 - kShortBase[slot];
        break;
      }
      case kLong: {
        uint32_t coded = c.length - Bonus(c.distance);
        int slot = LengthSlot(coded - 3);
        s.main = static_cast<uint16_t>(kSymbolLongMatch + slot);
        s.extraBits = kLengthBits[slot];
        s.extra = coded - 3 - kLengthBase[slot];
        int dslot = DistanceSlot(c.distance);
        uint32_t extra = c.distance - 1 - kDistanceSlots.base[dslot];
        s.distanceSymbol = static_cast<uint8_t>(dslot);
        // Near slots send all extra bits directly; far slots send all but the low 4, which go
        // through the low table: extra 0x53 sends 5 directly and low 3.
        if (dslot <= static_cast<int>(kLastDirectDistanceSlot)) {
          s.distanceBits = kDistanceSlots.bits[dslot];
          s.distanceExtra = extra;
        } else {
          s.distanceBits = static_cast<uint8_t>(kDistanceSlots.bits[dslot] - 4);
          s.distanceExtra = extra >> 4;
          s.low = static_cast<uint8_t>(extra & 15);
        }
        break;
      }
    }
    if (c.kind == kShort || c.kind == kLong) {
      // A new distance goes to the front and the oldest drops off.
      for (int i = kOldDistances - 1; i > 0; --i) st.old[i] = st.old[i - 1];
      st.old[0] = c.distance;
      st.repeatLength = c.length;
    }
    steps->push_back(s);
    // Positions inside the match go into the finder too; pos_ went in above.
    for (uint32_t i = 1; i < c.length; ++i) finder_.Insert(pos_ + i);
    pos_ += c.length;
  }
}

}  // namespace tavpack
