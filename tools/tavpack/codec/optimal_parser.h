// Price-driven parsing for the best levels: over a segment of the input, the
// sequence of moves whose bits under given code lengths add up to the least,
// found by dynamic programming forward over the positions.
//
// Collect runs the match finder (a binary tree of the window's positions,
// kept by the parser) once over the segment and keeps what it
// found, so that Choose can parse the same segment again with other prices
// (the tables the first parse leads to). The recent distances a move can use
// are those of the cheapest way to its position, as if that way were the
// one taken: exact along the chosen path, an estimate elsewhere.
//
// Matches end at the segment's end; a match the finder finds of niceLength
// or more is taken without looking inside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tavpack/codec/binary_tree.h"
#include "tavpack/codec/lz_steps.h"
#include "tavpack/codec/match_finder.h"

namespace tavpack {

class OptimalParser {
 public:
  OptimalParser(int depth, uint32_t niceLength) : depth_(depth), nice_(niceLength) {}

  // The buffer positions are taken from, as for MatchFinder: a new one whose
  // positions before inserted are entered at once, or the same one moved or
  // grown.
  void Attach(const uint8_t* data, size_t size, size_t inserted);
  void Extend(const uint8_t* data, size_t size) { tree_.Extend(data, size); }
  // Between segments: see BinaryTree::Rebase.
  void Rebase(const uint8_t* data, size_t size, size_t shift) { tree_.Rebase(data, size, shift); }

  // data[start..end) is the segment, data[0..start) what lies before it in
  // the window; the finder (for pairs and compares) and the tree hold every
  // position before start and are given those of the segment.
  void Collect(MatchFinder* finder, const uint8_t* data, size_t start, size_t end);
  // The cheapest moves over the collected segment, from recent as it stands
  // at its start.
  void Choose(const Prices& prices, const Recent& recent, std::vector<Move>* moves);

 private:
  struct Node {
    uint32_t cost;
    uint32_t from;
    Move move;
    Recent recent;  // after move: valid once the node is expanded
  };
  static constexpr int kMaxCandidates = 16;

  int depth_;
  uint32_t nice_;
  BinaryTree tree_;
  const MatchFinder* finder_ = nullptr;
  const uint8_t* data_ = nullptr;
  size_t start_ = 0;
  size_t end_ = 0;
  // Per segment position: first candidate in matches_, their number (-1:
  // inside a match taken whole), nearest pair distance.
  std::vector<uint32_t> first_;
  std::vector<int8_t> count_;
  std::vector<uint16_t> pair_;
  std::vector<Match> matches_;
  std::vector<Node> nodes_;
};

}  // namespace tavpack
