// The method-29 LZ encoder: turns the bytes of one file (or one comment) into
// the packed stream LzDecoder reads back.
//
// Parsing: greedy (level 1) or lazy (levels 2 and 3) matching over hash
// buckets of the 4 MB window, weighing every match a search finds against
// the literals it replaces. The lazy levels take a literal when a match at
// the next byte saves more than the current one together with what it leaves
// of the next one (the rest of those bytes at the next one's distance);
// through long stretches without matches (noise, sound, packed data) the
// searches thin out. Or, at levels 4 and 5, the cheapest parse of each 16K segment
// over the matches a binary tree of the window finds (OptimalParser), level
// 5 parsing each segment twice, the second time with the tables the first
// parse leads to. Every level prices moves with the
// code lengths the current block would have. Every kind of step the format
// has is used: literals, long matches with the length bonus of far
// distances, 2-byte matches at short distances, matches at the four recent
// distances, the repeat of the last match. Blocks: the
// steps are collected in chunks, and a chunk joins the current block when one
// set of tables codes both more cheaply than two. Each block sends its code
// lengths against the previous ones or from zero, whichever is shorter, and
// uses the low-distance repeat where the next far distances share their low
// bits.
//
// Solid: Encode(..., solid = true) continues the window, the recent
// distances, the last match and the previous code lengths of the file
// before, as the decoder does for a file with the solid flag. Every file
// starts with a block header and ends with the bits that ask for one.
//
// The same input, level and sequence of files give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tavpack/codec/lz_steps.h"
#include "tavpack/codec/match_finder.h"
#include "tavpack/codec/optimal_parser.h"
#include "unpack/lz_format.h"

namespace tavpack {

constexpr int kFastestLevel = 1;
constexpr int kBestLevel = 5;
constexpr int kDefaultLevel = 3;

class LzEncoder {
 public:
  // level: 1 (fastest) to 5 (best).
  explicit LzEncoder(int level);
  ~LzEncoder();
  LzEncoder(const LzEncoder&) = delete;
  LzEncoder& operator=(const LzEncoder&) = delete;

  // The packed stream of one file. Without solid, the state starts over.
  // progress, when given, is told about every chunk of input parsed.
  std::vector<uint8_t> Encode(const uint8_t* data, size_t size, bool solid,
                              void (*progress)(void* context, uint64_t bytes) = nullptr,
                              void* context = nullptr);

  struct State;

 private:
  struct Settings {
    int depth;
    uint32_t nice;
    bool lazy;
    int passes;  // of the optimal parser over each segment; 0: lazy or greedy
  };
  class Writer;

  void StartFile(bool solid);
  // Parses until steps holds maxSteps steps or end is reached.
  void Parse(size_t end, std::vector<Step>* steps, size_t maxSteps);
  void ParseOptimal(size_t end, std::vector<Step>* steps);

  Settings settings_;
  std::vector<uint8_t> history_;  // the window's content: earlier files and this one
  size_t pos_ = 0;                // next position of history_ to parse
  MatchFinder finder_;
  std::unique_ptr<OptimalParser> optimal_;
  std::unique_ptr<State> state_;
  std::vector<Step> steps_;  // of the block being formed; kept for its capacity
};

}  // namespace tavpack
