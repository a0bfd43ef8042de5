// The PPM model's allocator: size classes, where units come from, reuse of
// freed blocks, splitting, growing, and the merging of adjacent free blocks
// once the never used gap is gone.
#include <gtest/gtest.h>

#include "unpack/ppm_unit_allocator.h"

namespace {

constexpr uint32_t kUnit = ppm::kUnitSize;
constexpr uint32_t kHeap = 1u << 20;

TEST(PpmUnitAllocator, SizeClasses) {
  const uint32_t units[ppm::kSizeClasses] = {1,  2,  3,  4,  6,  8,  10, 12, 15, 18, 21, 24, 28,
                                             32, 36, 40, 44, 48, 52, 56, 60, 64, 68, 72, 76, 80,
                                             84, 88, 92, 96, 100, 104, 108, 112, 116, 120, 124, 128};
  for (int i = 0; i < ppm::kSizeClasses; ++i) EXPECT_EQ(UnitAllocator::IndexToUnits(i), units[i]);
  // Each count maps to the smallest class that holds it.
  for (uint32_t n = 1; n <= ppm::kMaxUnits; ++n) {
    const int i = UnitAllocator::UnitsToIndex(n);
    EXPECT_GE(UnitAllocator::IndexToUnits(i), n);
    if (i > 0) {
      EXPECT_LT(UnitAllocator::IndexToUnits(i - 1), n);
    }
  }
}

class PpmUnitAllocatorHeap : public ::testing::Test {
 protected:
  void SetUp() override {
    heap.Allocate(kHeap);
    heap.Reset();
  }
  // Units the fresh heap hands out before it has to look elsewhere.
  static uint32_t GapUnits() { return kHeap / 8 / kUnit * 7; }
  // A block in use as the model keeps it: its first 16 bits are never 0
  // (the merging of free blocks reads them).
  uint32_t InUse(uint32_t block) {
    if (block != 0) heap.Base()[block] = 1;
    return block;
  }
  UnitAllocator heap;
};

TEST_F(PpmUnitAllocatorHeap, LayoutOfAFreshHeap) {
  EXPECT_EQ(heap.Text(), 0u);
  EXPECT_EQ(heap.UnitsStart(), kHeap - GapUnits() * kUnit);
  // Contexts from the top down, state arrays from the units' start up.
  EXPECT_EQ(heap.AllocContext(), kHeap - kUnit);
  EXPECT_EQ(heap.AllocContext(), kHeap - 2 * kUnit);
  EXPECT_EQ(heap.AllocUnits(1), heap.UnitsStart());
  EXPECT_EQ(heap.AllocUnits(0), heap.UnitsStart() + 2 * kUnit);
}

TEST_F(PpmUnitAllocatorHeap, FreedBlocksComeBackLastFirst) {
  const uint32_t a = heap.AllocUnits(1);
  const uint32_t b = heap.AllocUnits(1);
  heap.FreeUnits(a, 2);
  heap.FreeUnits(b, 2);
  EXPECT_EQ(heap.AllocUnits(1), b);
  EXPECT_EQ(heap.AllocUnits(1), a);
}

TEST_F(PpmUnitAllocatorHeap, ShrinkingSplitsOffTheRest) {
  const uint32_t block = heap.AllocUnits(3);  // 4 units
  EXPECT_EQ(heap.ShrinkUnits(block, 4, 1), block);
  // The 3 units after the first are a free block of their own now.
  EXPECT_EQ(heap.AllocUnits(2), block + kUnit);
  // Within one class nothing moves.
  const uint32_t six = heap.AllocUnits(4);
  EXPECT_EQ(heap.ShrinkUnits(six, 6, 5), six);
}

TEST_F(PpmUnitAllocatorHeap, GrowingMovesOnlyAcrossClasses) {
  const uint32_t one = heap.AllocUnits(0);
  const uint32_t two = heap.ExpandUnits(one, 1);
  EXPECT_NE(two, one);
  EXPECT_EQ(heap.AllocUnits(0), one);  // the old block was freed
  const uint32_t five = heap.AllocUnits(4);  // 6 units hold 5 and 6
  EXPECT_EQ(heap.ExpandUnits(five, 5), five);
}

TEST_F(PpmUnitAllocatorHeap, AdjacentFreeBlocksMergeOnceTheGapIsGone) {
  const uint32_t a1 = heap.AllocUnits(0);
  const uint32_t a2 = heap.AllocUnits(0);
  ASSERT_EQ(a2, a1 + kUnit);
  for (uint32_t i = 2; i < GapUnits(); ++i) ASSERT_NE(InUse(heap.AllocContext()), 0u);
  heap.FreeUnits(a1, 1);
  heap.FreeUnits(a2, 1);
  // No block of 2 units is free and the gap is used up: the two free
  // neighbours are merged into one.
  EXPECT_EQ(heap.AllocUnits(1), a1);
}

TEST_F(PpmUnitAllocatorHeap, UnitsFromAboveTheTextUntilItIsReached) {
  for (uint32_t i = 0; i < GapUnits(); ++i) ASSERT_NE(InUse(heap.AllocContext()), 0u);
  const uint32_t start = heap.UnitsStart();
  EXPECT_EQ(InUse(heap.AllocUnits(0)), start - kUnit);
  EXPECT_EQ(heap.UnitsStart(), start - kUnit);
  // The text may not be met: allocations fail once only the text's room is
  // left, and the text reports when it reaches the units.
  uint32_t taken = 0;
  while (InUse(heap.AllocUnits(ppm::kSizeClasses - 1)) != 0) ++taken;
  EXPECT_GT(taken, 0u);
  while (InUse(heap.AllocContext()) != 0) {
  }
  EXPECT_GT(heap.UnitsStart(), heap.Text());
  bool met = false;
  for (uint32_t i = 0; i < kHeap && !met; ++i) met = !heap.AppendText('x');
  EXPECT_TRUE(met);
}

TEST_F(PpmUnitAllocatorHeap, SameSizeKeepsTheHeap) {
  const uint8_t* base = heap.Base();
  heap.Allocate(kHeap);
  EXPECT_EQ(heap.Base(), base);
  heap.Allocate(2 * kHeap);
  EXPECT_EQ(heap.Size(), 2 * kHeap);
  heap.Release();
  EXPECT_FALSE(heap.HasMemory());
}

}  // namespace
