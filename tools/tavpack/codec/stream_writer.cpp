#include "tavpack/codec/stream_writer.h"

#include <algorithm>
#include <cstring>

#include "tavpack/codec/huffman_builder.h"
#include "tavpack/codec/table_header.h"

using namespace lz;

namespace tavpack {

void StreamWriter::StartFile(bool solid) {
  // A stream left unfinished (the file was stored instead) leaves no bits
  // behind for the next one.
  bits_ = BitWriter();
  if (!solid) memset(previous_, 0, sizeof(previous_));
  inFileBlock_ = false;
}

void StreamWriter::StartLzBlock(const uint8_t* lengths) {
  if (inFileBlock_) {
    PutCode(kMainAt + kSymbolEndOfBlock);
    bits_.Put(1, 1);
  }
  bits_.Align();
  size_t bits = 0;
  bool keep = KeepPrevious(lengths, previous_, &bits);
  WriteTableHeader(lengths, previous_, keep, &bits_);
  memcpy(previous_, lengths, sizeof(previous_));
  inFileBlock_ = true;
  memcpy(lengths_, lengths, sizeof(lengths_));
  const int at[4] = {kMainAt, kDistanceAt, kLowAt, kLengthAt};
  const int size[4] = {kMainSymbols, kDistanceSymbols, kLowDistanceSymbols, kLengthSymbols};
  for (int t = 0; t < 4; ++t) {
    std::vector<uint16_t> c = CanonicalCodes(lengths + at[t], size[t]);
    std::copy(c.begin(), c.end(), codes_ + at[t]);
  }
}

void StreamWriter::EndFile() {
  PutCode(kMainAt + kSymbolEndOfBlock);
  // 0 1: the next file starts with tables of its own.
  bits_.Put(1, 2);
  bits_.Align();
  inFileBlock_ = false;
}

}  // namespace tavpack
