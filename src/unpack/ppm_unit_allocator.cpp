#include "unpack/ppm_unit_allocator.h"

#include "util/memory.h"

using ppm::kMaxUnits;
using ppm::kSizeClasses;
using ppm::kUnitSize;

namespace {

// Offsets within a free block.
constexpr uint32_t kStamp = 0;
constexpr uint32_t kUnits = 2;
constexpr uint32_t kNext = 4;  // also the link of the free lists
constexpr uint32_t kPrev = 8;
// What a free block carries in its first 16 bits (see the header), and what
// the two stop marks of the merging carry.
constexpr uint32_t kFreeStamp = 0;
constexpr uint32_t kStopStamp = 1;
// Free blocks merged only up to what the 16-bit size holds.
constexpr uint32_t kMaxMergedUnits = 0x10000;
// Merges are repeated after this many allocations that found no free block.
constexpr uint32_t kGlueInterval = 255;

}  // namespace

constexpr UnitAllocator::Tables::Tables() : indexToUnits(), unitsToIndex() {
  uint32_t units = 0;
  int k = 0;
  for (int i = 0; i < kSizeClasses; ++i) {
    const uint32_t step = i < 12 ? static_cast<uint32_t>(i / 4 + 1) : 4;
    for (uint32_t s = 0; s < step; ++s) unitsToIndex[k++] = static_cast<uint8_t>(i);
    units += step;
    indexToUnits[i] = static_cast<uint8_t>(units);
  }
}

const UnitAllocator::Tables UnitAllocator::kTables;
static_assert(kPrev + 4 <= kUnitSize, "a unit holds a free block's fields");

UnitAllocator::UnitAllocator() = default;

UnitAllocator::~UnitAllocator() { Release(); }

void UnitAllocator::Allocate(uint32_t size) {
  if (heap_ != nullptr && size_ == size) return;
  Release();
  // One more unit at the end for the stop mark of the merging.
  heap_ = static_cast<uint8_t*>(AllocChecked(static_cast<size_t>(size) + kUnitSize));
  size_ = size;
}

void UnitAllocator::Release() {
  FreeMemory(heap_);
  heap_ = nullptr;
  size_ = 0;
}

void UnitAllocator::Reset() {
  memset(freeList_, 0, sizeof(freeList_));
  text_ = 0;
  hiUnit_ = size_;
  loUnit_ = unitsStart_ = hiUnit_ - size_ / 8 / kUnitSize * 7 * kUnitSize;
  glueCount_ = 0;
}

void UnitAllocator::InsertNode(uint32_t block, int index) {
  Set32(block + kNext, freeList_[index]);
  freeList_[index] = block;
}

uint32_t UnitAllocator::RemoveNode(int index) {
  const uint32_t block = freeList_[index];
  freeList_[index] = Get32(block + kNext);
  return block;
}

void UnitAllocator::SplitBlock(uint32_t block, int oldIndex, int newIndex) {
  const uint32_t rest = IndexToUnits(oldIndex) - IndexToUnits(newIndex);
  uint32_t at = block + IndexToUnits(newIndex) * kUnitSize;
  int index = UnitsToIndex(rest);
  if (IndexToUnits(index) != rest) {
    // No class of exactly that size: the largest class below it, and the
    // few units left over as a block of their own.
    const uint32_t units = IndexToUnits(--index);
    InsertNode(at + units * kUnitSize, static_cast<int>(rest - units - 1));
  }
  InsertNode(at, index);
}

void UnitAllocator::GlueFreeBlocks() {
  // All free blocks go into one doubly linked ring whose head is the unit
  // past the heap's end; each then swallows the free blocks that follow it
  // in memory; the merged blocks go back to the lists.
  const uint32_t head = size_;
  uint32_t n = head;
  glueCount_ = kGlueInterval;
  for (int i = 0; i < kSizeClasses; ++i) {
    const uint32_t units = IndexToUnits(i);
    uint32_t next = freeList_[i];
    freeList_[i] = 0;
    while (next != 0) {
      const uint32_t node = next;
      next = Get32(node + kNext);
      Set32(node + kNext, n);
      Set32(n + kPrev, node);
      n = node;
      Set16(node + kStamp, kFreeStamp);
      Set16(node + kUnits, units);
    }
  }
  Set16(head + kStamp, kStopStamp);
  Set32(head + kNext, n);
  Set32(n + kPrev, head);
  // The never used gap is not free space to merge with.
  if (loUnit_ != hiUnit_) Set16(loUnit_ + kStamp, kStopStamp);

  while (n != head) {
    uint32_t units = Get16(n + kUnits);
    for (;;) {
      const uint32_t follower = n + units * kUnitSize;
      units += Get16(follower + kUnits);
      if (Get16(follower + kStamp) != kFreeStamp || units >= kMaxMergedUnits) break;
      Set32(Get32(follower + kPrev) + kNext, Get32(follower + kNext));
      Set32(Get32(follower + kNext) + kPrev, Get32(follower + kPrev));
      Set16(n + kUnits, units);
    }
    n = Get32(n + kNext);
  }

  for (n = Get32(head + kNext); n != head;) {
    const uint32_t next = Get32(n + kNext);
    uint32_t block = n;
    uint32_t units = Get16(block + kUnits);
    for (; units > kMaxUnits; units -= kMaxUnits, block += kMaxUnits * kUnitSize) {
      InsertNode(block, kSizeClasses - 1);
    }
    int index = UnitsToIndex(units);
    if (IndexToUnits(index) != units) {
      const uint32_t k = IndexToUnits(--index);
      InsertNode(block + k * kUnitSize, static_cast<int>(units - k - 1));
    }
    InsertNode(block, index);
    n = next;
  }
}

uint32_t UnitAllocator::AllocUnitsRare(int index) {
  if (glueCount_ == 0) {
    GlueFreeBlocks();
    if (freeList_[index] != 0) return RemoveNode(index);
  }
  int i = index;
  do {
    if (++i == kSizeClasses) {
      // Nothing larger is free either: units from the top of the free
      // space above the text, while the text keeps some room.
      const uint32_t bytes = IndexToUnits(index) * kUnitSize;
      --glueCount_;
      if (unitsStart_ - text_ > bytes) {
        unitsStart_ -= bytes;
        return unitsStart_;
      }
      return 0;
    }
  } while (freeList_[i] == 0);
  const uint32_t block = RemoveNode(i);
  SplitBlock(block, i, index);
  return block;
}

uint32_t UnitAllocator::AllocUnits(int index) {
  if (freeList_[index] != 0) return RemoveNode(index);
  const uint32_t bytes = IndexToUnits(index) * kUnitSize;
  if (bytes <= hiUnit_ - loUnit_) {
    const uint32_t block = loUnit_;
    loUnit_ += bytes;
    return block;
  }
  return AllocUnitsRare(index);
}

uint32_t UnitAllocator::AllocContext() {
  if (hiUnit_ != loUnit_) return hiUnit_ -= kUnitSize;
  if (freeList_[0] != 0) return RemoveNode(0);
  return AllocUnitsRare(0);
}

uint32_t UnitAllocator::ExpandUnits(uint32_t block, uint32_t units) {
  const int index = UnitsToIndex(units);
  if (index == UnitsToIndex(units + 1)) return block;
  const uint32_t grown = AllocUnits(index + 1);
  if (grown != 0) {
    memmove(heap_ + grown, heap_ + block, units * kUnitSize);
    InsertNode(block, index);
  }
  return grown;
}

uint32_t UnitAllocator::ShrinkUnits(uint32_t block, uint32_t oldUnits, uint32_t newUnits) {
  const int oldIndex = UnitsToIndex(oldUnits);
  const int newIndex = UnitsToIndex(newUnits);
  if (oldIndex == newIndex) return block;
  if (freeList_[newIndex] != 0) {
    const uint32_t moved = RemoveNode(newIndex);
    memmove(heap_ + moved, heap_ + block, newUnits * kUnitSize);
    InsertNode(block, oldIndex);
    return moved;
  }
  SplitBlock(block, oldIndex, newIndex);
  return block;
}
