#include "tavpack/codec/lz_encoder.h"

#include <algorithm>
#include <cstdint>

#include "tavpack/codec/lz_block_writer.h"
#include "tavpack/codec/table_header.h"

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
// Positions the optimal parser plans at once.
constexpr size_t kSegment = 16384;
// The history of a solid archive is cut back to one window once it would
// grow past this.
constexpr uint64_t kHistoryLimit = 3 * static_cast<uint64_t>(kWindowSize);
// Data read beyond the last position parsed: a search there, the one at the
// next byte and the finders' compares (8 bytes at a time) read no further,
// so they see what they would see with the whole file at hand.
constexpr size_t kLookAhead = 4096;
static_assert(kLookAhead >= 2 * kMaxLongMatch + 16, "a search and the next byte's fit ahead");
// The window behind the parse, the segment or chunk ahead and room to read
// into: a full buffer always has whole windows to drop (Slide).
constexpr size_t kBufferSize = 4 * static_cast<size_t>(kWindowSize) + kSegment + 2 * kLookAhead;
// Fill slides when a full buffer lacks what lies up to kSegment +
// kLookAhead past the parse: the parse is then two windows or more in, so
// at least one whole window can go and one still stays behind it.
static_assert(kBufferSize - kSegment - kLookAhead >= 2 * static_cast<size_t>(kWindowSize),
              "a full buffer has a window to drop");

struct LevelSettings {
  int depth;
  uint32_t nice;
  bool lazy;
  int passes;
};

// depth, nice length, lazy, optimal passes (0: lazy or greedy parsing)
constexpr LevelSettings kLevels[5] = {
    {8, 24, false, 0}, {24, 48, true, 0}, {48, 96, true, 0}, {48, 64, true, 1}, {256, 257, true, 2}};

const LevelSettings& Level(int level) {
  return kLevels[std::min(std::max(level, kFastestLevel), kBestLevel) - 1];
}

class VectorSink : public ByteSink {
 public:
  explicit VectorSink(std::vector<uint8_t>* out) : out_(out) {}
  bool Put(const uint8_t* data, size_t size) override {
    out_->insert(out_->end(), data, data + size);
    return true;
  }

 private:
  std::vector<uint8_t>* out_;
};

}  // namespace

// What the decoder keeps from step to step and file to file.
struct LzEncoder::State {
  Recent recent;
  // Prices of the tables the last chunk would have had: what the parsers
  // weigh moves by. pricesKnown is false until a chunk of data was seen.
  Prices prices;
  bool pricesKnown = false;
};

LzEncoder::LzEncoder(int level)
    : passes_(Level(level).passes),
      window_(kBufferSize),
      lazy_(Level(level).depth, Level(level).nice, Level(level).lazy),
      state_(new State) {
  if (passes_ > 0) optimal_.reset(new OptimalParser(Level(level).depth, Level(level).nice));
}

LzEncoder::~LzEncoder() = default;

size_t LzEncoder::MemoryBound(int level) {
  // The finders' tables, the buffer, and at most one block of steps with the
  // block's symbols and bytes while it is written; at the optimal levels the
  // binary tree and one segment's matches and nodes too.
  size_t finder = MatchFinder::TableBytes();
  size_t tree = Level(level).passes > 0 ? BinaryTree::TableBytes() + kSegment * (16 * sizeof(Match) + 64) : 0;
  size_t steps = (kMaxBlockSteps + kChunkSteps) * sizeof(Step);
  size_t block = kMaxBlockSteps * (1 + sizeof(size_t) + sizeof(uint32_t)) + 4 * kMaxBlockSteps;
  return finder + tree + kBufferSize + steps + block;
}

bool LzEncoder::Fill(InputStream* input, size_t ahead) {
  while (inputLeft_ > 0 && window_.Size() < pos_ + ahead) {
    // A slide moves pos_ down with the data.
    if (window_.Room() < pos_ + ahead - window_.Size()) Slide();
    int64_t got = window_.Append(input, static_cast<size_t>(std::min<uint64_t>(inputLeft_, window_.Room())));
    if (got < 0) return false;
    if (got == 0) {
      // The file has shrunk since its size was taken: it ends here.
      inputLeft_ = 0;
      fileEndInHistory_ = window_.Start() + window_.Size();
      SetFileEnd();
    } else {
      inputLeft_ -= static_cast<uint64_t>(got);
    }
    finder_.Extend(window_.Data(), window_.Size());
    if (optimal_) optimal_->Extend(window_.Data(), window_.Size());
  }
  return true;
}

void LzEncoder::Slide() {
  // Whole windows, so that the binary tree's ring keeps its order, and at
  // least one window behind pos_, so that no search reaches a dropped byte.
  size_t shift = (pos_ - kWindowSize) / kWindowSize * kWindowSize;
  window_.Drop(shift);
  finder_.Rebase(window_.Data(), window_.Size(), shift);
  if (optimal_) optimal_->Rebase(window_.Data(), window_.Size(), shift);
  lazy_.Rebase(shift);
  pos_ -= shift;
  SetFileEnd();
}

void LzEncoder::SetFileEnd() {
  // Far ends (files of 4 GiB and more on 32-bit systems) are held as
  // "far": the parse never comes within kLookAhead of it before the data
  // there has been read and the end comes within reach.
  constexpr uint64_t kFar = SIZE_MAX / 2;
  fileEnd_ = static_cast<size_t>(std::min(fileEndInHistory_ - window_.Start(), kFar));
}

size_t LzEncoder::ParseStop() const {
  return inputLeft_ == 0 ? fileEnd_ : window_.Size() - kLookAhead;
}

bool LzEncoder::Drain(ByteSink* out) {
  std::vector<uint8_t>& bytes = stream_.Bytes();
  bool ok = bytes.empty() || out->Put(bytes.data(), bytes.size());
  bytes.clear();
  return ok;
}

std::vector<uint8_t> LzEncoder::Encode(const uint8_t* data, size_t size, bool solid,
                                       void (*progress)(void*, uint64_t), void* context) {
  std::vector<uint8_t> out;
  MemoryInput input(data, size);
  VectorSink sink(&out);
  uint64_t taken = 0;
  Encode(&input, size, solid, &sink, &taken, progress, context);
  return out;
}

LzEncoder::Result LzEncoder::Encode(InputStream* input, uint64_t size, bool solid, ByteSink* out,
                                    uint64_t* taken, void (*progress)(void*, uint64_t),
                                    void* context) {
  *taken = 0;
  if (!solid) *state_ = State();
  stream_.StartFile(solid);
  uint64_t history = window_.Start() + window_.Size();
  bool rebuild = !solid || history + size > kHistoryLimit;
  if (!solid)
    window_.Clear();
  else if (rebuild && history > kWindowSize)
    window_.KeepLast(kWindowSize);
  size_t start = window_.Size();
  uint64_t startInHistory = window_.Start() + start;
  pos_ = start;
  fileEndInHistory_ = startInHistory + size;
  SetFileEnd();
  inputLeft_ = size;
  // The positions before start are entered with the file's first bytes at
  // hand, as the searches near start will see them.
  if (!Fill(input, kSegment + kLookAhead)) return Result::kReadError;
  if (rebuild) {
    finder_.Attach(window_.Data(), window_.Size());
    for (size_t p = 0; p < start; ++p) finder_.Insert(p);
    if (optimal_) optimal_->Attach(window_.Data(), window_.Size(), start);
  }

  LzBlockWriter writer(&stream_);
  // The steps of the current block, then those of the chunk just parsed.
  std::vector<Step>& steps = steps_;
  steps.clear();
  Frequencies blockFreqs;
  size_t blockBits = 0;  // Estimate of the block's steps
  bool firstChunk = true;
  do {
    size_t blockSteps = steps.size();
    uint64_t before = window_.Start() + pos_;
    if (optimal_) {
      if (!Fill(input, kSegment + kLookAhead)) return Result::kReadError;
      ParseOptimal(std::min(fileEnd_, pos_ + kSegment), &steps);
    } else {
      bool readError = false;
      ParseLazy(input, &steps, blockSteps + (firstChunk ? kFirstChunkSteps : kChunkSteps), &readError);
      if (readError) return Result::kReadError;
    }
    firstChunk = false;
    if (progress != nullptr) progress(context, window_.Start() + pos_ - before);
    Frequencies chunkFreqs = LzBlockWriter::Count(steps.data() + blockSteps, steps.size() - blockSteps);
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
        if (!Drain(out)) return Result::kRefused;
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
  } while (pos_ < fileEnd_);
  writer.Block(steps.data(), steps.size(), blockFreqs);
  stream_.EndFile();
  *taken = fileEndInHistory_ - startInHistory;
  return Drain(out) ? Result::kDone : Result::kRefused;
}

void LzEncoder::ParseLazy(InputStream* input, std::vector<Step>* steps, size_t maxSteps,
                          bool* readError) {
  lazy_.StartChunk(pos_);
  do {
    if (!Fill(input, 2 * kLookAhead)) {
      *readError = true;
      return;
    }
    LazyParser::Context context{window_.Data(), &finder_, &state_->prices, &state_->recent, fileEnd_};
    lazy_.Run(context, &pos_, ParseStop(), steps, maxSteps);
  } while (pos_ < fileEnd_ && steps->size() < maxSteps);
}

void LzEncoder::ParseOptimal(size_t end, std::vector<Step>* steps) {
  const uint8_t* data = window_.Data();
  optimal_->Collect(&finder_, data, pos_, end);
  // Without tables to go by, the first parse only serves to find some.
  int passes = passes_ + (state_->pricesKnown ? 0 : 1);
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

}  // namespace tavpack
