/*
 * Checks the allocation helpers. Blocks of several sizes can be written end to end, and a
 * zero-byte request still gives a block. Resizing keeps the leading bytes whether the block grows
 * or shrinks, and the array form counts elements. An overflowing or impossible request ends the
 * process with kExitMemory instead of answering null. The death tests run each failing call in a
 * child process, so the parent sees only its exit code.
 */
#include "util/memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "report/errors.h"

namespace {

TEST(Memory, AllocatedBlockIsUsable) {
  // Sizes run from 1 byte to 1 << 20 bytes, and filling each block up to its last byte shows that
  // the whole length was granted.
  for (size_t size : {size_t(1), size_t(17), size_t(4096), size_t(1) << 20}) {
    uint8_t* p = static_cast<uint8_t*>(AllocChecked(size));
    ASSERT_NE(p, nullptr);
    memset(p, 0xA5, size);
    EXPECT_EQ(p[size - 1], 0xA5);
    FreeMemory(p);
  }
}

TEST(Memory, ZeroBytesGiveABlock) {
  void* p = AllocChecked(0);
  EXPECT_NE(p, nullptr);
  p = ResizeChecked(p, 0);
  EXPECT_NE(p, nullptr);
  FreeMemory(p);
}

TEST(Memory, ResizeKeepsTheContents) {
  uint8_t* p = static_cast<uint8_t*>(ResizeChecked(nullptr, 100));  // null: an allocation
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 100; i++) p[i] = uint8_t(i);
  p = static_cast<uint8_t*>(ResizeChecked(p, 1 << 16));
  for (int i = 0; i < 100; i++) ASSERT_EQ(p[i], uint8_t(i));
  p = static_cast<uint8_t*>(ResizeChecked(p, 10));
  for (int i = 0; i < 10; i++) ASSERT_EQ(p[i], uint8_t(i));
  FreeMemory(p);
}

TEST(Memory, ArrayResizeCountsElements) {
  uint32_t* p = static_cast<uint32_t*>(ResizeArrayChecked(nullptr, 1000, sizeof(uint32_t)));
  p[999] = 0x12345678;  // the block holds 1000 elements, not 1000 bytes
  EXPECT_EQ(p[999], 0x12345678u);
  FreeMemory(p);
}

TEST(MemoryDeathTest, OverflowingArraySizeIsTheMemoryError) {
  // SIZE_MAX / 2 + 1 elements of 2 bytes come to SIZE_MAX + 1 bytes, which wraps to 0, so the
  // element count times the size must be caught as an overflow.
  EXPECT_EXIT(ResizeArrayChecked(nullptr, SIZE_MAX / 2 + 1, 2), testing::ExitedWithCode(kExitMemory),
              "");
}

// The sanitizer's allocator reports an impossible request itself instead of
// answering null, so the failure path is left to the plain builds.
#if defined(__SANITIZE_ADDRESS__)
#define TAV_SKIP_UNDER_ASAN() GTEST_SKIP() << "the sanitizer's allocator never answers null"
#else
#define TAV_SKIP_UNDER_ASAN() (void)0
#endif

TEST(MemoryDeathTest, FailedAllocationIsTheMemoryError) {
  TAV_SKIP_UNDER_ASAN();
  // SIZE_MAX - 4096 bytes cannot be granted. The first check reaches the failure through a fresh
  // allocation, the second through a resize of a live block.
  EXPECT_EXIT(AllocChecked(SIZE_MAX - 4096), testing::ExitedWithCode(kExitMemory), "");
  EXPECT_EXIT(
      {
        void* p = AllocChecked(16);
        ResizeChecked(p, SIZE_MAX - 4096);
      },
      testing::ExitedWithCode(kExitMemory), "");
}

}  // namespace
