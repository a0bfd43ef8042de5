// Greedy (level 1) and lazy (levels 2 and 3) parsing: at each position the
// move a search of the hash buckets finds worth most (the bits it saves
// against literals under the current prices); the lazy levels look one byte
// ahead and take a literal when a match there saves more than the current
// one together with what it leaves of the next one. Through long stretches
// without matches (noise, sound, packed data) the searches thin out.
//
// A chunk of steps may be parsed in several runs (the input arrives in
// pieces): the state the runs share (the move found one byte ahead, where
// the searches thin out) lives in the parser, and a new chunk starts it over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tavpack/codec/lz_steps.h"
#include "tavpack/codec/match_finder.h"

namespace tavpack {

class LazyParser {
 public:
  // depth: bucket entries a search looks at; nice: the length at which a
  // search stops; lazy: look one byte ahead.
  LazyParser(int depth, uint32_t nice, bool lazy) : settings_{depth, nice, lazy} {}

  // The next chunk starts at pos.
  void StartChunk(size_t pos);

  // What one run reads and changes besides the steps.
  struct Context {
    const uint8_t* data;  // data[0..end): the window and the file's data
    MatchFinder* finder;  // holds every position before the one parsed
    const Prices* prices;
    Recent* recent;  // as after the last step; updated with every step
    size_t end;      // the end of the file's data: no match reaches past it
  };
  // Parses from *pos (moved on) until it reaches stop or steps holds
  // maxSteps. The data must be there up to stop plus the longest match and
  // a little more, or up to end.
  void Run(const Context& context, size_t* pos, size_t stop, std::vector<Step>* steps,
           size_t maxSteps);

  // The data moved down by shift bytes (MatchFinder::Rebase).
  void Rebase(size_t shift);

 private:
  struct Settings {
    int depth;
    uint32_t nice;
    bool lazy;
  };
  struct Choice {
    Move move;
    int32_t value = 0;
  };

  // The best move at pos, into *chosen (where a returned one would be put
  // together in memory field by field, then read back whole at once).
  void Choose(size_t pos, Choice* chosen);
  void Consider(size_t pos, Choice* best, const Move& m);
  // Bits a move saves against sending its bytes as literals.
  int32_t Value(size_t pos, const Move& m) const;
  int32_t Rest(size_t pos, const Choice& c, const Choice& next) const;

  Settings settings_;
  Context context_{};
  int depth_ = 0;  // of the current search
  // The candidates of one position share their literal prices: summed once,
  // as far as the longest needs.
  uint32_t literalSums_[lz::kMaxLongMatch + 1] = {};
  uint32_t summed_ = 0;

  bool haveNext_ = false;
  Choice next_;
  size_t searchAt_ = 0;  // positions before it go as literals, unsearched
  size_t lastMatch_ = 0;
  size_t lastUseful_ = 0;
};

}  // namespace tavpack
