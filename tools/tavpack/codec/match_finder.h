// Hash buckets over a byte buffer for the LZ encoder: for a position, the
// earlier matches within the window, and the nearest earlier pair of bytes
// for the 2-byte matches at short distances.
//
// Positions are indexes into the buffer the caller owns and only ever grows
// at its end (Attach again after it moves or is cut). Each hash of four bytes
// has a bucket with the last kBucketSlots positions of that hash, in one
// piece of memory: a search reads one bucket and then the candidates' bytes,
// all fetched together, where a chain of links would wait for memory at
// every link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavpack {

// Stored positions (position + 1, 0 for none) moved down by shift, those
// below it becoming none.
void LowerPositions(std::vector<uint32_t>* positions, uint32_t shift);

// Number of equal bytes at the start of a and b, at most limit.
uint32_t CommonPrefix(const uint8_t* a, const uint8_t* b, size_t limit);

struct Match {
  uint32_t length = 0;
  uint32_t distance = 0;
};

class MatchFinder {
 public:
  MatchFinder();

  static constexpr uint32_t kGoodLength = 32;
  // The memory of its tables, whatever the buffer.
  static size_t TableBytes();

  // Forgets every position; the buffer to search is data[0..size).
  void Attach(const uint8_t* data, size_t size);
  // The same buffer, moved or grown at its end: the positions stay.
  void Extend(const uint8_t* data, size_t size) {
    data_ = data;
    size_ = size;
  }
  // The buffer's first shift bytes were dropped and the rest moved down:
  // every position moves down with it, and those that fall below the start
  // are forgotten. Searches then give what they gave before the move, as
  // long as they are made at shift + kMaxDistance or later (a forgotten
  // position lies further back than any search reaches).
  void Rebase(const uint8_t* data, size_t size, size_t shift);
  // Registers position pos (in a bucket when pos + 3 < size).
  void Insert(size_t pos);
  // Every match for pos that is longer than all nearer ones, among at most
  // depth (and kBucketSlots) bucket entries, up to maxLength bytes and maxDistance back, nearest
  // (and shortest) first: at most maxOut of them are stored in out (the
  // longest always), their number returned. Stops at niceLength. The search
  // goes on at a quarter of the depth once a match reaches kGoodLength.
  int Matches(size_t pos, uint32_t maxLength, uint32_t maxDistance, int depth,
              uint32_t niceLength, Match* out, int maxOut) const;
  // Starts fetching what a search at pos reads first (the tables are far
  // larger than the caches), so that those reads overlap.
  void Prefetch(size_t pos) const;
  // Distance to the last earlier position with the same two bytes as pos, 0
  // for none (positions Insert registered).
  uint32_t PairDistance(size_t pos) const;

  // The length a match found at pos can have as a long match: one that
  // reached kMaxMatch (where searches stop, the limit of every kind of
  // match) goes on up to the longer limit of long matches at its distance,
  // not past end.
  uint32_t LongestLongMatch(size_t pos, const Match& match, size_t end) const;

  // Common length of data[a..] and data[b..], b < a, at most maxLength.
  uint32_t CommonLength(size_t a, size_t b, uint32_t maxLength) const;

 private:
  static constexpr int kHashBits = 16;
  static constexpr uint32_t kBucketSlots = 64;
  static constexpr int kHash3Bits = 16;
  uint32_t Hash3(size_t pos) const;
  uint32_t Hash4(size_t pos) const;
  // Length of the match at the last position with pos's 3-byte hash (its
  // distance in *distance); 0 for none within maxDistance.
  uint32_t Nearest3(size_t pos, uint32_t maxLength, uint32_t maxDistance, uint32_t* distance) const;

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  std::vector<uint32_t> buckets_;  // hash of 4 bytes * kBucketSlots + slot -> position + 1
  std::vector<uint32_t> counts_;   // hash of 4 bytes -> positions ever put in its bucket
  std::vector<uint32_t> head3_;  // hash of 3 bytes -> the last such position + 1
  std::vector<uint32_t> pair_;   // two bytes -> position + 1
};

}  // namespace tavpack
