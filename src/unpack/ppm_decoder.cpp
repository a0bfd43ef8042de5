#include "unpack/ppm_decoder.h"

#include "unpack/ppm_decode_symbol.h"

namespace {

// The block header's flags byte.
constexpr uint32_t kFlagNewEscape = 0x40;
constexpr uint32_t kFlagReset = 0x20;
constexpr uint32_t kOrderMask = 0x1F;
// Order codes 0 to 15 give orders 1 to 16; above that each code adds 3, so
// that codes up to 31 reach the model's highest order.
constexpr int kLinearOrders = 16;
static_assert(kLinearOrders + (int{kOrderMask} + 1 - kLinearOrders) * 3 == ppm::kMaxOrder,
              "order code 31 gives the highest order");
constexpr uint32_t kMegabyte = 1u << 20;

// The codes after the escape byte.
constexpr int kEscapeNextBlock = 0;
constexpr int kEscapeEntryEnd = 2;
constexpr int kEscapeFilter = 3;
constexpr int kEscapeLongMatch = 4;
constexpr int kEscapeRun = 5;
// Escape 4: a 24-bit distance and an 8-bit length, both with a bias; escape
// 5: a run of the last byte.
constexpr uint32_t kLongMatchMinLength = 32;
constexpr uint32_t kLongMatchMinDistance = 2;
constexpr uint32_t kRunMinLength = 4;

}  // namespace

PpmDecoder::PpmDecoder(BitReader& reader, LzWindow& window, FilterQueue& filters)
    : reader_(reader), window_(window), filters_(filters), coder_(reader) {}

bool PpmDecoder::ReadPpmHeader() {
  const uint32_t flags = reader_.ReadInputByte();
  const bool reset = (flags & kFlagReset) != 0;
  uint32_t megabytes = 0;
  if (reset) {
    megabytes = reader_.ReadInputByte();
  } else if (!model_.HasMemory()) {
    return false;
  }
  if (flags & kFlagNewEscape) ppmEscape_ = reader_.ReadInputByte();
  coder_.Start();
  if (reset) {
    int order = static_cast<int>(flags & kOrderMask) + 1;
    if (order > kLinearOrders) order = kLinearOrders + (order - kLinearOrders) * 3;
    if (order == 1) {
      model_.Release();
      return false;
    }
    // 1 to 256 MB: the format's cap on the model's memory.
    model_.Allocate((megabytes + 1) * kMegabyte);
    model_.Start(order);
  }
  return model_.Ready();
}

int PpmDecoder::DecodePpmSymbol() { return model_.DecodeSymbol(coder_); }

LzDecoder::BlockEnd PpmDecoder::DecodeBlock() {
  for (;;) {
    if (reader_.Position() > reader_.RefillBorder() && !reader_.Refill()) {
      return LzDecoder::kEntryEnd;
    }
    if (window_.NeedsFlush()) {
      window_.Flush();
      if (window_.PastDestSize()) return LzDecoder::kLimitReached;
    }
    const int symbol = DecodePpmSymbol();
    if (symbol < 0) return LzDecoder::kEntryEnd;
    if (static_cast<uint32_t>(symbol) != ppmEscape_) {
      window_.PutByte(static_cast<uint8_t>(symbol));
      continue;
    }
    LzDecoder::BlockEnd end;
    if (!DecodeEscape(&end)) return end;
  }
}

bool PpmDecoder::ReadFilterRecord() {
  const int flags = DecodePpmSymbol();
  if (flags < 0) return false;
  uint32_t length = (static_cast<uint32_t>(flags) & 7) + 1;
  if (length == 7) {
    const int more = DecodePpmSymbol();
    if (more < 0) return false;
    length = static_cast<uint32_t>(more) + 7;
  } else if (length == 8) {
    const int high = DecodePpmSymbol();
    if (high < 0) return false;
    const int low = DecodePpmSymbol();
    if (low < 0) return false;
    length = static_cast<uint32_t>(high) << 8 | static_cast<uint32_t>(low);
  }
  record_.SetCount(length);
  for (uint32_t i = 0; i < length; ++i) {
    const int b = DecodePpmSymbol();
    if (b < 0) return false;
    record_[i] = static_cast<uint8_t>(b);
  }
  return filters_.ParseFilterRecord(static_cast<uint32_t>(flags), record_.Data(), length,
                                    window_.FillPos(), window_.WritePos());
}

bool PpmDecoder::DecodeEscape(LzDecoder::BlockEnd* end) {
  *end = LzDecoder::kEntryEnd;
  const int code = DecodePpmSymbol();
  switch (code) {
    case -1:
    case kEscapeEntryEnd:
      return false;
    case kEscapeNextBlock:
      *end = LzDecoder::kNextBlock;
      return false;
    case kEscapeFilter:
      return ReadFilterRecord();
    case kEscapeLongMatch: {
      uint32_t distance = 0;
      for (int i = 0; i < 3; ++i) {
        const int b = DecodePpmSymbol();
        if (b < 0) return false;
        distance = (distance << 8) | static_cast<uint32_t>(b);
      }
      const int length = DecodePpmSymbol();
      if (length < 0) return false;
      // Up to 287 bytes: more than the room the loop keeps before pending
      // data, so the window's copy flushes first when it would reach them.
      if (window_.CopyMatch(static_cast<uint32_t>(length) + kLongMatchMinLength,
                            distance + kLongMatchMinDistance)) {
        return true;
      }
      *end = LzDecoder::kLimitReached;
      return false;
    }
    case kEscapeRun: {
      const int length = DecodePpmSymbol();
      if (length < 0) return false;
      if (window_.CopyMatch(static_cast<uint32_t>(length) + kRunMinLength, 1)) return true;
      *end = LzDecoder::kLimitReached;
      return false;
    }
    default:
      // The escape byte itself, as a literal.
      window_.PutByte(static_cast<uint8_t>(ppmEscape_));
      return true;
  }
}
