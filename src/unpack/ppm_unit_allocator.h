// The heap of the PPM model and its allocator: memory in units of 12 bytes
// (one context, or two symbol states), with free lists per size class.
//
// Owns: the heap. Everything inside it is addressed by 32-bit offsets from
// its start, on every platform, so that every allocation, and so every point
// at which the memory runs out and the model restarts, falls exactly where
// the encoder's did. Offset 0 is "none": the text area starts there, and no
// link into the text ever points at its first byte (a link is taken after a
// byte has been written).
//
// Layout of the first size bytes (size = the requested memory):
//   [0, text)              the symbol history written so far
//   [text, unitsStart)     free; the text grows up into it, and allocations
//                          that find no free block take units from its top
//   [unitsStart, loUnit)   units handed out upwards (state arrays)
//   [loUnit, hiUnit)       never used yet
//   [hiUnit, size)         units handed out downwards (contexts) and freed
//                          blocks of all kinds
// One more unit follows at size: a stamp that is never free, so that the
// merging of free blocks stops at the heap's end.
//
// A freed block carries a stamp of 0 in its first 16 bits. A block in use
// never does: a context begins with its symbol count (1 to 256), a state
// array with the first state's symbol and frequency (at least 1).
#pragma once

#include <cstring>

#include "util/types.h"

namespace ppm {

constexpr uint32_t kUnitSize = 12;
// Size classes: 1, 2, 3, 4 units; 6 to 12 by 2; 15 to 24 by 3; 28 to 128 by 4.
constexpr int kSizeClasses = 4 + 4 + 4 + 26;
constexpr uint32_t kMaxUnits = 128;

}  // namespace ppm

class UnitAllocator {
 public:
  UnitAllocator();
  ~UnitAllocator();
  UnitAllocator(const UnitAllocator&) = delete;
  UnitAllocator& operator=(const UnitAllocator&) = delete;

  // A heap for size bytes (a whole number of MB); one of exactly that size
  // is kept. Failure is the fatal memory error (exit code 8).
  void Allocate(uint32_t size);
  void Release();
  bool HasMemory() const { return heap_ != nullptr; }
  uint32_t Size() const { return size_; }

  // Everything free again: an empty text, no units in use.
  void Reset();

  // Units for a class (index); 0 when the memory is exhausted.
  uint32_t AllocUnits(int index);
  uint32_t AllocContext();
  // A block of units grown by one unit (moved when its class changes), or
  // shrunk to units (moved to a free block of the smaller class if there is
  // one). Expanding returns 0 when the memory is exhausted; the old block is
  // then still in use.
  uint32_t ExpandUnits(uint32_t block, uint32_t units);
  uint32_t ShrinkUnits(uint32_t block, uint32_t oldUnits, uint32_t newUnits);
  void FreeUnits(uint32_t block, uint32_t units) { InsertNode(block, UnitsToIndex(units)); }

  uint8_t* Base() const { return heap_; }
  // The text: the model appends a byte and takes the new end as a link.
  // False once the text has reached the units: the model restarts.
  bool AppendText(uint8_t byte) {
    heap_[text_++] = byte;
    return text_ < unitsStart_;
  }
  void DropText() { --text_; }
  uint32_t Text() const { return text_; }
  uint32_t UnitsStart() const { return unitsStart_; }

  static uint32_t IndexToUnits(int index) { return kTables.indexToUnits[index]; }
  static int UnitsToIndex(uint32_t units) { return kTables.unitsToIndex[units - 1]; }

 private:
  struct Tables {
    uint8_t indexToUnits[ppm::kSizeClasses];
    uint8_t unitsToIndex[ppm::kMaxUnits];
    constexpr Tables();
  };
  static const Tables kTables;

  uint32_t AllocUnitsRare(int index);
  void InsertNode(uint32_t block, int index);
  uint32_t RemoveNode(int index);
  // The rest of a block of class oldIndex beyond the units of newIndex goes
  // back to the free lists.
  void SplitBlock(uint32_t block, int oldIndex, int newIndex);
  void GlueFreeBlocks();
  // Fields of a free block: stamp and size (16 bits each), next and previous
  // (32 bits each).
  uint32_t Get16(uint32_t at) const {
    uint16_t v;
    memcpy(&v, heap_ + at, 2);
    return v;
  }
  void Set16(uint32_t at, uint32_t v) {
    const uint16_t w = static_cast<uint16_t>(v);
    memcpy(heap_ + at, &w, 2);
  }
  uint32_t Get32(uint32_t at) const {
    uint32_t v;
    memcpy(&v, heap_ + at, 4);
    return v;
  }
  void Set32(uint32_t at, uint32_t v) { memcpy(heap_ + at, &v, 4); }

  uint8_t* heap_ = nullptr;
  uint32_t size_ = 0;
  uint32_t text_ = 0;
  uint32_t unitsStart_ = 0;
  uint32_t loUnit_ = 0;
  uint32_t hiUnit_ = 0;
  // Allocations that found no block of their class or larger before the
  // free blocks are merged again.
  uint32_t glueCount_ = 0;
  uint32_t freeList_[ppm::kSizeClasses] = {};
};
