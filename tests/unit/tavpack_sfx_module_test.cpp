/*
 * Checks CheckModule, which looks at a self-extractor module's bytes and reports one verdict:
 * empty, too small, too large, or holding the archive marker, whose offset it then writes through
 * the out-pointer. Each case fills a buffer with 0x90 filler behind an "MZ" start, copies the
 * marker in where a row asks, and compares the verdict and the offset.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "archive/block_format.h"
#include "tavpack/format/sfx_module.h"

namespace {

using tavpack::CheckModule;
using tavpack::ModuleProblem;

TEST(TavpackSfxModule, SizeAndMarker) {
  // The reader scans 524272 bytes from offset 7 for the whole marker.
  EXPECT_EQ(tavpack::MaxModuleSize(), 524272u);
  struct Case {
    size_t size;
    long markerAt;  // -1: none
    ModuleProblem problem;
  } cases[] = {
      {0, -1, ModuleProblem::kEmpty},
      {6, -1, ModuleProblem::kTooSmall},
      {7, -1, ModuleProblem::kNone},
      {4096, -1, ModuleProblem::kNone},
      {524272, -1, ModuleProblem::kNone},
      {524273, -1, ModuleProblem::kTooLarge},
      {4096, 0, ModuleProblem::kContainsMarker},
      {4096, 1000, ModuleProblem::kContainsMarker},
      {4096, 4089, ModuleProblem::kContainsMarker},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> module(c.size, 0x90);
    if (c.size >= 2) module[0] = 'M', module[1] = 'Z';
    if (c.markerAt >= 0) std::memcpy(module.data() + c.markerAt, tav::kMarker, tav::kMarkerSize);
    // found starts at 99, so a row with a marker proves that CheckModule wrote the offset rather
    // than leaving an old value.
    uint64_t found = 99;
    EXPECT_EQ(CheckModule(module.data(), module.size(), &found), c.problem) << c.size;
    if (c.markerAt >= 0) {
      EXPECT_EQ(found, static_cast<uint64_t>(c.markerAt));
    }
  }
  // A marker cut short at the end is no marker.
  std::vector<uint8_t> module(100, 0);
  // Six marker bytes end exactly at the buffer's end, so the scan must not match a partial marker
  // there, and the verdict stays kNone.
  std::memcpy(module.data() + 94, tav::kMarker, 6);
  uint64_t found = 0;
  EXPECT_EQ(CheckModule(module.data(), module.size(), &found), ModuleProblem::kNone);
}

}  // namespace
