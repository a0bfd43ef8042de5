#include "ui/message_block.h"

#include <cstring>

#include "archive/block_format.h"

namespace {

// Both markers are stored XOR-masked; a plain copy in the module's data would
// be found by the module's own search.
constexpr uint8_t kMask = 0x5A;

template <size_t N>
struct Masked {
  uint8_t bytes[N];
};

// Two asterisks, then the first eleven characters of "*messages***"; each
// byte is masked as it is written down, so the plain marker exists nowhere.
constexpr uint8_t M(char c) { return static_cast<uint8_t>(c ^ kMask); }
constexpr Masked<kMessagesMarkerSize> kMaskedMessagesMarker = {
    {M('*'), M('*'), M('*'), M('m'), M('e'), M('s'), M('s'), M('a'), M('g'), M('e'), M('s'), M('*'), M('*')}};

constexpr Masked<kArchiveMarkerHeadSize> MaskArchiveMarkerHead() {
  Masked<kArchiveMarkerHeadSize> out = {};
  for (size_t i = 0; i < kArchiveMarkerHeadSize; ++i) out.bytes[i] = static_cast<uint8_t>(tav::kMarker[i] ^ kMask);
  return out;
}

constexpr Masked<kArchiveMarkerHeadSize> kMaskedArchiveMarkerHead = MaskArchiveMarkerHead();

template <size_t N>
bool MatchesMasked(const uint8_t* p, const Masked<N>& masked) {
  for (size_t i = 0; i < N; ++i) {
    if (static_cast<uint8_t>(p[i] ^ kMask) != masked.bytes[i]) return false;
  }
  return true;
}

char EscapedCharacter(uint8_t c) {
  switch (c) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case '"': return '"';
    case '\\': return '\\';
    default: return 0;
  }
}

}  // namespace

bool IsMessagesMarkerAt(const uint8_t* p) { return MatchesMasked(p, kMaskedMessagesMarker); }

bool IsArchiveMarkerHeadAt(const uint8_t* p) { return MatchesMasked(p, kMaskedArchiveMarkerHead); }

size_t UnescapeMessages(uint8_t* data, size_t size) {
  size_t in = 0, out = 0;
  while (in < size && data[in] != 0) {
    uint8_t c = data[in];
    if (c == '\\' && in + 1 < size) {
      char escaped = EscapedCharacter(data[in + 1]);
      if (escaped != 0) {
        data[out++] = static_cast<uint8_t>(escaped);
        in += 2;
        continue;
      }
    }
    data[out++] = (c == '\r' || c == '\n') ? static_cast<uint8_t>(kMessageLineEnd) : c;
    ++in;
  }
  data[out] = 0;
  return out;
}

int64_t SearchMessagesMarker(const uint8_t* data, size_t size) {
  // The chunked reader tests every start p with p + 16 <= size, up to the
  // last start that its 64 overlapping chunks reach.
  for (size_t p = 0; p <= kLastMarkerStart && p + 16 <= size; ++p) {
    if (IsMessagesMarkerAt(data + p)) return static_cast<int64_t>(p);
    if (IsArchiveMarkerHeadAt(data + p)) return -1;
  }
  return -1;
}
