#include "tavpack/codec/match_finder.h"

#include <algorithm>
#include <cstring>

#include "tavpack/codec/lz_steps.h"
#include "unpack/lz_format.h"

namespace tavpack {

MatchFinder::MatchFinder()
    : buckets_(static_cast<size_t>(kBucketSlots) << kHashBits, 0),
      counts_(1u << kHashBits, 0),
      head3_(1u << kHash3Bits, 0),
      pair_(1u << 16, 0) {}

size_t MatchFinder::TableBytes() {
  return sizeof(uint32_t) * ((static_cast<size_t>(kBucketSlots) << kHashBits) + (1u << kHashBits) +
                             (1u << kHash3Bits) + (1u << 16));
}

void MatchFinder::Attach(const uint8_t* data, size_t size) {
  data_ = data;
  size_ = size;
  // The buckets' slots past their counts are never read: clearing the
  // counts empties them.
  std::fill(counts_.begin(), counts_.end(), 0);
  std::fill(head3_.begin(), head3_.end(), 0);
  std::fill(pair_.begin(), pair_.end(), 0);
}

void LowerPositions(std::vector<uint32_t>* positions, uint32_t shift) {
  for (uint32_t& at : *positions) at = at > shift ? at - shift : 0;
}

void MatchFinder::Rebase(const uint8_t* data, size_t size, size_t shift) {
  data_ = data;
  size_ = size;
  uint32_t by = static_cast<uint32_t>(shift);
  // A bucket slot that becomes none reads as a position past any search
  // (it is skipped), where the old one stopped the search as too far back:
  // the older slots behind it are all too far back as well.
  LowerPositions(&buckets_, by);
  LowerPositions(&head3_, by);
  LowerPositions(&pair_, by);
}

namespace {

constexpr uint32_t kHashFactor = 2654435761u;

// Four bytes as a little-endian number (one load where the compiler can).
inline uint32_t Load32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

uint32_t MatchFinder::Hash3(size_t pos) const {
  uint32_t v = data_[pos] | (data_[pos + 1] << 8) | (data_[pos + 2] << 16);
  return (v * kHashFactor) >> (32 - kHash3Bits);
}

uint32_t MatchFinder::Hash4(size_t pos) const {
  return (Load32(data_ + pos) * kHashFactor) >> (32 - kHashBits);
}

void MatchFinder::Insert(size_t pos) {
  uint32_t at = static_cast<uint32_t>(pos + 1);
  if (pos + 3 < size_) {
    // All three keys from one load of the four bytes.
    uint32_t v = Load32(data_ + pos);
    pair_[v & 0xFFFF] = at;
    head3_[((v & 0xFFFFFF) * kHashFactor) >> (32 - kHash3Bits)] = at;
    uint32_t bucket = (v * kHashFactor) >> (32 - kHashBits);
    uint32_t slot = counts_[bucket]++ & (kBucketSlots - 1);
    buckets_[(static_cast<size_t>(bucket) * kBucketSlots) | slot] = at;
    return;
  }
  if (pos + 1 < size_) pair_[data_[pos] | (data_[pos + 1] << 8)] = at;
  if (pos + 2 < size_) head3_[Hash3(pos)] = at;
}

void MatchFinder::Prefetch(size_t pos) const {
#if defined(__GNUC__)
  if (pos + 3 >= size_) return;
  uint32_t v = Load32(data_ + pos);
  uint32_t bucket = (v * kHashFactor) >> (32 - kHashBits);
  __builtin_prefetch(&counts_[bucket]);
  // The whole bucket: where its newest slot lies is not known yet.
  const uint32_t* slots = &buckets_[static_cast<size_t>(bucket) * kBucketSlots];
  for (uint32_t i = 0; i < kBucketSlots; i += 64 / sizeof(uint32_t)) __builtin_prefetch(slots + i);
  __builtin_prefetch(&head3_[((v & 0xFFFFFF) * kHashFactor) >> (32 - kHash3Bits)]);
  __builtin_prefetch(&pair_[v & 0xFFFF]);
#else
  (void)pos;
#endif
}

uint32_t MatchFinder::Nearest3(size_t pos, uint32_t maxLength, uint32_t maxDistance,
                               uint32_t* distance) const {
  uint32_t at = head3_[Hash3(pos)];
  if (at == 0 || at - 1 >= pos || pos - (at - 1) > maxDistance) return 0;
  *distance = static_cast<uint32_t>(pos - (at - 1));
  return CommonLength(pos, at - 1, maxLength);
}

uint32_t CommonPrefix(const uint8_t* a, const uint8_t* b, size_t limit) {
  size_t n = 0;
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // Eight bytes at a time; the first differing byte is the lowest set byte
  // of the difference.
  while (n + 8 <= limit) {
    uint64_t x, y;
    memcpy(&x, a + n, 8);
    memcpy(&y, b + n, 8);
    if (x != y) return static_cast<uint32_t>(n + (__builtin_ctzll(x ^ y) >> 3));
    n += 8;
  }
#endif
  while (n < limit && a[n] == b[n]) ++n;
  return static_cast<uint32_t>(n);
}

uint32_t MatchFinder::CommonLength(size_t a, size_t b, uint32_t maxLength) const {
  size_t limit = size_ - a < maxLength ? size_ - a : maxLength;
  return CommonPrefix(data_ + a, data_ + b, limit);
}

uint32_t MatchFinder::LongestLongMatch(size_t pos, const Match& match, size_t end) const {
  if (match.length < kMaxMatch) return match.length;
  size_t left = std::min(end, size_) - pos;
  uint32_t limit = static_cast<uint32_t>(std::min<size_t>(MaxLongLength(match.distance), left));
  if (limit <= match.length) return match.length;
  return match.length + CommonPrefix(data_ + pos + match.length,
                                     data_ + pos + match.length - match.distance,
                                     limit - match.length);
}

int MatchFinder::Matches(size_t pos, uint32_t maxLength, uint32_t maxDistance, int depth,
                         uint32_t niceLength, Match* out, int maxOut) const {
  int count = 0;
  if (pos + 2 >= size_ || maxOut <= 0) return 0;
  // Fields stored one by one: a store of the whole pair right after two
  // separate ones would wait for them.
  uint32_t distance3 = 0;
  uint32_t best = Nearest3(pos, maxLength, maxDistance, &distance3);
  if (best >= 3) {
    out[count].length = best;
    out[count++].distance = distance3;
    if (best >= niceLength || best >= maxLength) return count;
  } else {
    best = 3;  // the buckets hold 4-byte matches
  }
  if (pos + 3 >= size_) return count;
  // The bucket's positions, newest first. Their bytes are fetched all at
  // once before any is compared: the compares then wait for memory once, not
  // once per candidate.
  uint32_t bucket = Hash4(pos);
  const uint32_t* slots = &buckets_[static_cast<size_t>(bucket) * kBucketSlots];
  uint32_t inserted = counts_[bucket];
  int n = static_cast<int>(std::min<uint32_t>(inserted, kBucketSlots));
  if (depth < n) n = depth;
  uint32_t candidates[kBucketSlots];
  for (int i = 0; i < n; ++i) {
    candidates[i] = slots[(inserted - 1 - i) & (kBucketSlots - 1)] - 1;
#if defined(__GNUC__)
    __builtin_prefetch(data_ + candidates[i] + best);
#endif
  }
  for (int i = 0, left = n; i < n && left > 0; ++i, --left) {
    size_t candidate = candidates[i];
    if (candidate >= pos) continue;  // pos itself, inserted before its search
    if (pos - candidate > maxDistance) break;
    if (data_[candidate + best] == data_[pos + best]) {
      uint32_t length = CommonLength(pos, candidate, maxLength);
      if (length > best) {
        if (best < kGoodLength && length >= kGoodLength) left = left / 4 + 1;
        best = length;
        if (count == maxOut) --count;  // keep the longest
        out[count].length = length;
        out[count++].distance = static_cast<uint32_t>(pos - candidate);
        if (length >= niceLength || length >= maxLength) break;
      }
    }
  }
  return count;
}

uint32_t MatchFinder::PairDistance(size_t pos) const {
  if (pos + 1 >= size_) return 0;
  uint32_t at = pair_[data_[pos] | (data_[pos + 1] << 8)];
  if (at == 0 || at - 1 >= pos) return 0;
  return static_cast<uint32_t>(pos - (at - 1));
}

}  // namespace tavpack
