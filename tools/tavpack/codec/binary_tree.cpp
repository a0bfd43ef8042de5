#include "tavpack/codec/binary_tree.h"

#include <algorithm>

#include "tavpack/codec/lz_steps.h"
#include "unpack/lz_format.h"

namespace tavpack {

BinaryTree::BinaryTree() : head_(1u << kHashBits, 0), children_(2 * static_cast<size_t>(lz::kWindowSize), 0) {}

size_t BinaryTree::TableBytes() {
  return sizeof(uint32_t) * ((1u << kHashBits) + 2 * static_cast<size_t>(lz::kWindowSize));
}

void BinaryTree::Attach(const uint8_t* data, size_t size) {
  data_ = data;
  size_ = size;
  std::fill(head_.begin(), head_.end(), 0);
}

void BinaryTree::Rebase(const uint8_t* data, size_t size, size_t shift) {
  data_ = data;
  size_ = size;
  // A link that becomes none ends a walk where the old one ended it as too
  // far back.
  LowerPositions(&head_, static_cast<uint32_t>(shift));
  LowerPositions(&children_, static_cast<uint32_t>(shift));
}

uint32_t BinaryTree::Hash3(size_t pos) const {
  uint32_t v = data_[pos] | (data_[pos + 1] << 8) | (data_[pos + 2] << 16);
  return (v * 2654435761u) >> (32 - kHashBits);
}

int BinaryTree::Insert(size_t pos, uint32_t maxLength, uint32_t maxDistance, int depth, Match* out,
                       int maxOut) {
  if (pos + 2 >= size_) return 0;
  // The tree is ordered on up to limit bytes, whatever the caller reports:
  // a position that equals another on all of them takes its place.
  uint32_t limit = static_cast<uint32_t>(std::min<size_t>(kMaxMatch, size_ - pos));
  uint32_t& head = head_[Hash3(pos)];
  uint32_t next = head;
  head = static_cast<uint32_t>(pos + 1);
  size_t slot = pos & lz::kWindowMask;
  uint32_t* before = &children_[2 * slot];     // where the next smaller node goes
  uint32_t* after = &children_[2 * slot + 1];  // where the next larger node goes
  int count = 0;
  uint32_t best = 2;
  for (;; --depth) {
    size_t candidate = next - 1;
    if (next == 0 || candidate >= pos || pos - candidate > maxDistance || depth <= 0) {
      *before = *after = 0;
      break;
    }
    uint32_t* pair = &children_[2 * (candidate & lz::kWindowMask)];
    // Counted from the first byte each time: after a cut at limit further
    // up, the tree's order may be loose, and a length taken on trust from it
    // could be wrong.
    uint32_t length = CommonPrefix(data_ + pos, data_ + candidate, limit);
    uint32_t reported = std::min(length, maxLength);
    if (reported > best && maxOut > 0) {
      best = reported;
      if (count == maxOut) --count;  // keep the longest
      out[count].length = reported;
      out[count].distance = static_cast<uint32_t>(pos - candidate);
      ++count;
    }
    if (length >= limit) {
      // Equal as far as the tree looks: pos replaces the candidate.
      *before = pair[0];
      *after = pair[1];
      break;
    }
    if (data_[candidate + length] < data_[pos + length]) {
      *before = next;
      before = &pair[1];
      next = pair[1];
    } else {
      *after = next;
      after = &pair[0];
      next = pair[0];
    }
  }
  return count;
}

}  // namespace tavpack
