// The method-29 LZ encoder: turns the bytes of one file (or one comment) into
// the packed stream the Decompressor reads back.
//
// Parsing: greedy or lazy matching over hash buckets of the 4 MB window
// (LazyParser, levels 1 to 3), or, at levels 4 and 5, the cheapest parse of
// each 16K segment over the matches a binary tree of the window finds
// (OptimalParser), level 5 parsing each segment twice, the second time with
// the tables the first parse leads to. Every level prices moves with the
// code lengths the current block would have. Every kind of step the format
// has is used: literals, long matches with the length bonus of far
// distances, 2-byte matches at short distances, matches at the four recent
// distances, the repeat of the last match. Blocks: the steps are collected
// in chunks, and a chunk joins the current block when one set of tables
// codes both more cheaply than two (LzBlockWriter).
//
// Streaming: the input is read in pieces into an InputWindow of fixed size,
// parsed no closer to the end of what has been read than kLookAhead (so
// that every search sees what it would see with the whole file at hand),
// and each block goes to the output as soon as it is made. Memory depends on
// the level only (MemoryBound), never on the size of a file.
//
// Solid: Encode(..., solid = true) continues the window, the recent
// distances, the last match and the previous code lengths of the file
// before, as the decoder does for a file with the solid flag. Every file
// starts with a block header and ends with the bits that ask for one.
//
// The same input, level and sequence of files give the same bytes, however
// the input arrives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tavpack/codec/input_window.h"
#include "tavpack/codec/lazy_parser.h"
#include "tavpack/codec/lz_steps.h"
#include "tavpack/codec/match_finder.h"
#include "tavpack/codec/optimal_parser.h"
#include "tavpack/codec/stream_writer.h"
#include "tavpack/streams.h"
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

  enum class Result { kDone, kReadError, kRefused };

  // Packs the next size bytes of input (fewer when it ends sooner; *taken
  // tells how many) and hands the stream to out block by block; kRefused
  // when out refused a block (the stream is then unfinished). Without solid
  // the state starts over. progress, when given, is told about every chunk
  // of input parsed.
  Result Encode(InputStream* input, uint64_t size, bool solid, ByteSink* out, uint64_t* taken,
                void (*progress)(void* context, uint64_t bytes) = nullptr,
                void* context = nullptr);
  // The packed stream of data held in memory.
  std::vector<uint8_t> Encode(const uint8_t* data, size_t size, bool solid,
                              void (*progress)(void* context, uint64_t bytes) = nullptr,
                              void* context = nullptr);

  // The most bytes an encoder of this level holds, whatever its input.
  static size_t MemoryBound(int level);

  struct State;

 private:
  // Reads until the window holds ahead bytes past pos_ (or the file's
  // end); false on a read error.
  bool Fill(InputStream* input, size_t ahead);
  // fileEnd_ from fileEndInHistory_ and the window's start.
  void SetFileEnd();
  // Drops whole windows that no search reaches any more.
  void Slide();
  // Where a parse may go up to with the data read so far.
  size_t ParseStop() const;
  void ParseLazy(InputStream* input, std::vector<Step>* steps, size_t maxSteps, bool* readError);
  void ParseOptimal(size_t end, std::vector<Step>* steps);
  bool Drain(ByteSink* out);

  int passes_;  // of the optimal parser over each segment; 0: lazy or greedy
  InputWindow window_;
  size_t pos_ = 0;         // next position of the window to parse
  size_t fileEnd_ = 0;     // where the file's data ends in the window (see SetFileEnd)
  uint64_t fileEndInHistory_ = 0;
  uint64_t inputLeft_ = 0;  // bytes of the file not read yet
  MatchFinder finder_;
  LazyParser lazy_;
  std::unique_ptr<OptimalParser> optimal_;
  std::unique_ptr<State> state_;
  StreamWriter stream_;
  std::vector<Step> steps_;  // of the block being formed; kept for its capacity
};

}  // namespace tavpack
