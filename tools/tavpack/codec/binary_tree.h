// A binary search tree of the window's positions, ordered by the bytes that
// follow them, one tree per 3-byte hash: the match finder of the optimal
// parser. Inserting a position walks down from the newest position of its
// hash and meets, on the way, the positions that share the most bytes with
// it, so one insertion yields every useful match for the position, and its
// cost hardly grows with the number of earlier copies (where hash chains
// walk through them all).
//
// Positions must be inserted one after another, every one of them (the tree
// is rebuilt around each new position). Like the hash chains, the links live
// in a ring as large as the window; a link to a position more than a window
// back is never followed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tavpack/codec/match_finder.h"

namespace tavpack {

class BinaryTree {
 public:
  BinaryTree();

  // The memory of its tables.
  static size_t TableBytes();
  // Forgets every position; the buffer to search is data[0..size).
  void Attach(const uint8_t* data, size_t size);
  // The same buffer, moved or grown at its end: the positions stay.
  void Extend(const uint8_t* data, size_t size) {
    data_ = data;
    size_ = size;
  }
  // As MatchFinder::Rebase; shift must be a whole number of windows, so that
  // each position keeps its place in the ring.
  void Rebase(const uint8_t* data, size_t size, size_t shift);
  // Inserts pos and stores in out, nearest first, each earlier match that is
  // longer than all nearer ones (at least 3 bytes, at most maxLength, at
  // most maxDistance back), at most maxOut of them, looking at no more than
  // depth nodes; returns their number. maxLength must not shrink between
  // calls except at the end of the buffer.
  int Insert(size_t pos, uint32_t maxLength, uint32_t maxDistance, int depth, Match* out,
             int maxOut);

 private:
  static constexpr int kHashBits = 18;
  uint32_t Hash3(size_t pos) const;

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  std::vector<uint32_t> head_;  // hash -> newest position + 1 (0: none)
  // Per position (window ring): the roots of the subtrees of positions whose
  // bytes sort before it [2 * slot] and after it [2 * slot + 1], + 1.
  std::vector<uint32_t> children_;
};

}  // namespace tavpack
