#include "tavpack/codec/lazy_parser.h"

#include <algorithm>
#include <cstring>

using namespace lz;

namespace tavpack {

namespace {

// Matches of this length or more are taken without looking one byte ahead.
constexpr uint32_t kLazyLength = 32;
// Matches of this length or more are weighed against a shallow search at the
// next byte.
constexpr uint32_t kShallowLazyLength = 4;
// Matches of one search weighed against each other.
constexpr int kMaxCandidates = 8;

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

// A position moved down by shift; one that falls below the start stays as
// far back as it can (every use only asks whether it lies far back).
inline size_t Lowered(size_t pos, size_t shift) { return pos > shift ? pos - shift : 0; }

}  // namespace

void LazyParser::StartChunk(size_t pos) {
  haveNext_ = false;
  searchAt_ = pos;
  lastMatch_ = pos;
  lastUseful_ = pos;
}

void LazyParser::Rebase(size_t shift) {
  searchAt_ = Lowered(searchAt_, shift);
  lastMatch_ = Lowered(lastMatch_, shift);
  lastUseful_ = Lowered(lastUseful_, shift);
}

int32_t LazyParser::Value(size_t pos, const Move& m) const {
  int32_t bits = 0;
  for (uint32_t i = 0; i < m.length; ++i) bits += context_.prices->Literal(context_.data[pos + i]);
  return bits - static_cast<int32_t>(context_.prices->Of(m, 0));
}

void LazyParser::Consider(size_t pos, Choice* best, const Move& m) {
  // A local count and sum: the sums' stores cannot then alias them, and
  // each sum is not read back from the one just stored.
  const Prices& prices = *context_.prices;
  const uint8_t* data = context_.data;
  uint32_t n = summed_, sum = literalSums_[n];
  for (; n < m.length; ++n) literalSums_[n + 1] = sum += prices.Literal(data[pos + n]);
  summed_ = n;
  int32_t v = static_cast<int32_t>(literalSums_[m.length]) - static_cast<int32_t>(prices.Of(m, 0));
  if (v > best->value) *best = {m, v};
}

void LazyParser::Choose(size_t pos, Choice* chosen) {
  Choice& best = *chosen;
  best = Choice();
  literalSums_[0] = 0;
  summed_ = 0;
  const uint8_t* data = context_.data;
  const Recent& recent = *context_.recent;
  MatchFinder& finder = *context_.finder;
  size_t end = context_.end;
  uint32_t maxLength = static_cast<uint32_t>(std::min<size_t>(kMaxMatch, end - pos));
  if (maxLength < 2) return;
  uint32_t reach = static_cast<uint32_t>(std::min<size_t>(pos, kMaxDistance));
  // This search's first reads, and those of the next byte's, whose search
  // (the look-ahead, or the next step after a literal) usually follows.
  finder.Prefetch(pos);
  finder.Prefetch(pos + 1);
  Move m;
  for (int k = 0; k < kOldDistances; ++k) {
    uint32_t d = recent.old[k];
    // Most recent distances fail at once: two bytes compared settle it.
    if (d == 0 || d > reach || Load16(data + pos) != Load16(data + pos - d)) continue;
    uint32_t length = finder.CommonLength(pos, pos - d, maxLength);
    if (length < 2) continue;
    m.distance = d;
    // The last match may be a long one, longer than other kinds can be.
    if (k == 0 && recent.repeatLength != 0 && recent.repeatLength <= end - pos &&
        (length >= recent.repeatLength ||
         (length == kMaxMatch &&
          finder.CommonLength(pos, pos - d, recent.repeatLength) == recent.repeatLength))) {
      m.kind = MoveKind::kRepeat;
      m.length = static_cast<uint16_t>(recent.repeatLength);
      Consider(pos, &best, m);
    }
    m.kind = MoveKind::kOld;
    m.old = static_cast<uint8_t>(k);
    m.length = static_cast<uint16_t>(length);
    Consider(pos, &best, m);
  }
  // Every match longer than the nearer ones: a shorter one nearby may
  // cost fewer bits than a longer one far away.
  Match found[kMaxCandidates];
  int n = finder.Matches(pos, maxLength, reach, depth_, settings_.nice, found, kMaxCandidates);
  for (int i = 0; i < n; ++i) {
    if (found[i].length < MinLongLength(found[i].distance)) continue;
    m.kind = MoveKind::kLong;
    m.length = static_cast<uint16_t>(finder.LongestLongMatch(pos, found[i], end));
    m.distance = found[i].distance;
    Consider(pos, &best, m);
  }
  uint32_t pair = finder.PairDistance(pos);
  if (pair != 0 && pair <= kMaxShortDistance && pair <= reach) {
    m.kind = MoveKind::kShort;
    m.length = 2;
    m.distance = pair;
    Consider(pos, &best, m);
  }
}

// Taking c instead of the literal and next: what is left of next's bytes
// past c's end still matches at next's distance, worth a match of its own
// when long enough (cheaper when that distance is a recent one then).
int32_t LazyParser::Rest(size_t pos, const Choice& c, const Choice& next) const {
  if (next.move.length + 1u <= c.move.length) return 0;
  Recent after = *context_.recent;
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
  return std::max(0, Value(pos + c.move.length, tail));
}

void LazyParser::Run(const Context& context, size_t* position, size_t stop,
                     std::vector<Step>* steps, size_t maxSteps) {
  context_ = context;
  const uint8_t* data = context.data;
  MatchFinder& finder = *context.finder;
  size_t end = context.end;
  size_t pos = *position;
  while (pos < stop && steps->size() < maxSteps) {
    if (pos < searchAt_) {
      AppendLiteral(steps, data[pos]);
      finder.Insert(pos++);
      continue;
    }
    depth_ = pos - lastUseful_ < kBarrenRun ? settings_.depth : BarrenDepth(settings_.depth);
    Choice c;
    if (haveNext_)
      c = next_;
    else
      Choose(pos, &c);
    haveNext_ = false;
    finder.Insert(pos);
    if (c.move.kind == MoveKind::kLiteral)
      searchAt_ = pos + 1 + SkipAfterMiss(pos - lastMatch_);
    else
      lastMatch_ = pos;
    // A long enough match is taken as it is: a later one rarely beats it.
    if (settings_.lazy && c.move.kind != MoveKind::kLiteral && c.move.length < kLazyLength &&
        pos + 1 < end) {
      // Past a real match, a better one at the next byte is rare: a shallow
      // search finds most of those.
      if (c.move.length >= kShallowLazyLength) depth_ = depth_ / 4 + 1;
      Choose(pos + 1, &next_);
      if (next_.value > c.value + Rest(pos, c, next_)) {
        c = Choice();
        haveNext_ = true;
      }
    }
    AppendLiteral(steps, data[pos]);
    if (c.move.kind != MoveKind::kLiteral) SetMatchStep(c.move, &steps->back());
    if (c.move.length >= kUsefulLength) lastUseful_ = pos;
    context.recent->Apply(c.move);
    if (c.move.length > 1) finder.Prefetch(pos + c.move.length);
    for (uint32_t i = 1; i < c.move.length; ++i) finder.Insert(pos + i);
    pos += c.move.length;
  }
  *position = pos;
}

}  // namespace tavpack
