/*
 * Checks GrowArray's counting and storage rules on a bare array. Growth goes to capacity +
 * capacity / 4 + 32, or straight to the needed count when that is larger, both through Push and
 * through SetCount and Add. Count changes that fit the capacity keep the same block and its
 * contents. Pushing one of the array's own elements across a growth step, reuse after Reset, and
 * exit with kExitMemory on byte-size or count overflow are covered too.
 */
#include "util/grow_array.h"

#include <gtest/gtest.h>

#include <vector>

#include "report/errors.h"

namespace {

// Mirrors the expected rule: from 32 it gives 32 + 8 + 32 = 72, and from 72 it gives 72 + 18 + 32
// = 122, the first steps of the list below.
size_t Grown(size_t capacity, size_t needed) {
  size_t grown = capacity + capacity / 4 + 32;
  return needed > grown ? needed : grown;
}

TEST(GrowArray, StartsEmpty) {
  GrowArray<uint8_t> bytes;
  EXPECT_EQ(bytes.Count(), 0u);
  EXPECT_EQ(bytes.Capacity(), 0u);
  EXPECT_EQ(bytes.Data(), nullptr);
}

TEST(GrowArray, CapacityFollowsTheGrowthRuleOnPush) {
  GrowArray<uint16_t> units;
  std::vector<size_t> capacities;
  size_t capacity = 0;
  for (uint16_t i = 0; i < 3000; i++) {
    units.Push(i);
    // Only actual capacity changes are checked and recorded, one for each growth step.
    if (units.Capacity() != capacity) {
      EXPECT_EQ(units.Capacity(), Grown(capacity, units.Count())) << "at count " << units.Count();
      capacity = units.Capacity();
      capacities.push_back(capacity);
    }
  }
  const std::vector<size_t> expected = {32, 72, 122, 184, 262, 359, 480, 632, 822, 1059, 1355, 1725, 2188, 2767, 3490};
  EXPECT_EQ(capacities, expected);
  for (uint16_t i = 0; i < 3000; i++) ASSERT_EQ(units[i], i) << "growth lost element " << i;
}

TEST(GrowArray, NeededCountWinsOverTheRule) {
  struct Case {
    size_t first, second, capacityAfterFirst, capacityAfterSecond;
  } cases[] = {
      {10, 11, 32, 32},        // within the capacity: no growth
      {10, 33, 32, 72},        // just past it: the rule
      {10, 1000, 32, 1000},    // far past it: the needed count
      {100, 100, 100, 100},    // the count of a first request
      {100, 158, 100, 158},    // the rule gives 100 + 25 + 32 = 157
      {100, 157, 100, 157},
  };
  for (const Case& c : cases) {
    GrowArray<uint32_t> values;
    // On an empty array the rule gives 32, so a first request of 10 gets 32, while a request of
    // 100 gets exactly 100.
    values.SetCount(c.first);
    EXPECT_EQ(values.Capacity(), c.capacityAfterFirst) << c.first;
    values.SetCount(c.second);
    EXPECT_EQ(values.Capacity(), c.capacityAfterSecond) << c.first << " then " << c.second;
    EXPECT_EQ(values.Count(), c.second);
  }
}

TEST(GrowArray, CountChangesWithinTheCapacityKeepTheMemory) {
  // The array is built with a count of 200. Shrinking and regrowing within the capacity keep the
  // same block, and the old bytes are still there once the count returns to 200.
  GrowArray<uint8_t> bytes(200);
  for (size_t i = 0; i < 200; i++) bytes[i] = uint8_t(i);
  uint8_t* data = bytes.Data();
  const size_t capacity = bytes.Capacity();
  for (size_t count : {0, 5, 199, 200, 1, 150}) {
    bytes.SetCount(count);
    EXPECT_EQ(bytes.Count(), count);
    EXPECT_EQ(bytes.Data(), data);
    EXPECT_EQ(bytes.Capacity(), capacity);
  }
  bytes.SetCount(200);
  for (size_t i = 0; i < 200; i++) ASSERT_EQ(bytes[i], uint8_t(i));
}

TEST(GrowArray, AddGrowsByTheGivenCount) {
  GrowArray<char16_t> units;
  // Add(5) grows to 32, Add(0) changes nothing, and Add(40) needs 45, past 32, so the rule gives
  // 32 + 8 + 32 = 72.
  units.Add(5);
  units.Add(0);
  units.Add(40);
  EXPECT_EQ(units.Count(), 45u);
  EXPECT_EQ(units.Capacity(), 72u);
}

TEST(GrowArray, PushOfOwnElementSurvivesGrowth) {
  GrowArray<uint64_t> values;
  for (uint64_t i = 0; i < 32; i++) values.Push(i * 3 + 1);
  ASSERT_EQ(values.Count(), values.Capacity());  // the next push grows
  // values[5] refers into the block that growth replaces, and its value 5 * 3 + 1 = 16 must still
  // arrive as element 32.
  values.Push(values[5]);
  EXPECT_EQ(values[32], 16u);
}

TEST(GrowArray, ResetReleasesAndAllowsReuse) {
  GrowArray<uint8_t> bytes(64);
  // Reset frees the block, leaving the array as a fresh one that Push can grow again.
  bytes.Reset();
  EXPECT_EQ(bytes.Count(), 0u);
  EXPECT_EQ(bytes.Capacity(), 0u);
  EXPECT_EQ(bytes.Data(), nullptr);
  bytes.Push(7);
  EXPECT_EQ(bytes.Count(), 1u);
  EXPECT_EQ(bytes[0], 7);
}

// Counts whose size in bytes wraps around would otherwise give a tiny block
// that later writes run past.
TEST(GrowArrayDeathTest, ByteSizeOverflowIsTheMemoryError) {
  EXPECT_EXIT(
      {
        GrowArray<uint32_t> values;
        values.SetCount(SIZE_MAX / 4 + 2);  // * 4 wraps to 4
        values[1] = 0;
      },
      testing::ExitedWithCode(kExitMemory), "");
  // The process must end with kExitMemory before the write, in both the byte-size case and the
  // count case.
  EXPECT_EXIT(
      {
        GrowArray<uint16_t> units(10);
        units.Add(SIZE_MAX - 5);  // the count itself wraps
        units[9] = 0;
      },
      testing::ExitedWithCode(kExitMemory), "");
}

}  // namespace
