#include "unpack/decompressor.h"

#include "unpack/lz_format.h"

namespace {

// The versions needed to extract that select the method-29 stream.
constexpr int kVersionLz = 29;
constexpr int kVersionLzAlt = 36;

// A block header is read after a refill when fewer than this many bytes are
// left: alignment (7 bits), the two flag bits and the 20 entries of the LZ
// code-length code (8 bits at most each). Part of the format's behaviour on
// short input: it must stay as it is.
constexpr int kHeaderStartMargin = 25;
static_assert(kHeaderStartMargin * 8 >= 7 + 2 + lz::kCodeLengthSymbols * 8, "header start fits");

// Bit 15 of a block header: a PPM block.
constexpr uint32_t kPpmBlockFlag = 0x8000;

}  // namespace

Decompressor::Decompressor(UnpackIo& io)
    : window_(io), lz_(reader_, window_, filters_), ppm_(reader_, window_, filters_) {
  reader_.AttachSource(&io);
  window_.SetFilters(&filters_);
}

bool Decompressor::DecodesVersion(int version) {
  return version == kVersionLz || version == kVersionLzAlt;
}

void Decompressor::Decompress(int method, bool solid) {
  if (!DecodesVersion(method)) return;
  if (!solid) {
    lz_.Reset();
    filters_.ResetFilters();
    ppm_.Reset();
    window_.ResetPositions();
  }
  reader_.Reset();
  window_.StartFile(destSize);
  if (!reader_.Refill()) return;
  if ((!solid || !lz_.TablesValid()) && !ReadBlockHeader()) return;
  if (DecodeBlocks()) window_.Flush();
}

bool Decompressor::ReadBlockHeader() {
  if (reader_.Position() > reader_.DataEnd() - kHeaderStartMargin && !reader_.Refill()) {
    return false;
  }
  reader_.AlignToByte();
  const uint32_t flags = reader_.Peek16();
  if (flags & kPpmBlockFlag) {
    blockKind_ = kBlockPpm;
    return ppm_.ReadPpmHeader();
  }
  blockKind_ = kBlockLz;
  return lz_.ReadTables(flags);
}

bool Decompressor::DecodeBlocks() {
  for (;;) {
    switch (blockKind_ == kBlockPpm ? ppm_.DecodeBlock() : lz_.DecodeBlock()) {
      case LzDecoder::kNextBlock:
        if (!ReadBlockHeader()) return true;
        break;
      case LzDecoder::kEntryEnd:
        return true;
      case LzDecoder::kLimitReached:
        return false;
    }
  }
}
