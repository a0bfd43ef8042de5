/*
 * Checks SelectEntry, which takes the extraction settings and a file header and returns the
 * 1-based position of the first mask that matches, or 0 when none does. Through an optional
 * pointer it also reports whether that mask was a plain name rather than a pattern. Header builds
 * the record from a narrow name and an optional wide name, so that both names take part in the
 * choice.
 */
#include "extract/selection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/block_headers.h"
#include "extract/settings.h"

namespace {

// A file header record with the names given.
struct Header {
  // The block is cleared first, so any field not set here is zero. The wide name is copied unit by
  // unit and terminated. A non-empty wide name also sets the flag bit, while an empty one leaves
  // it clear. The narrow name must fit block.name.
  explicit Header(const char* name, const std::u16string& wide = u"") {
    ClearFileBlock(&block);
    std::strcpy(block.name, name);
    for (size_t i = 0; i < wide.size(); ++i) block.nameWide[i] = wide[i];
    block.nameWide[wide.size()] = 0;
    if (!wide.empty()) block.start.flags = 0x0200;
  }
  // Lets a temporary Header stand wherever SelectEntry takes a FileBlock. The temporary lives to
  // the end of the full expression, which covers the call.
  operator const FileBlock&() const { return block; }
  FileBlock block;
};

// With the single mask "*", an entry whose file-name component starts with "__tav_", in any letter
// case, gets 0; every other entry gets 1. A hidden wide name refuses the entry even when the
// narrow name is plain.
TEST(SelectEntryTest, TheModulesMask) {
  ExtractionSettings settings;
  settings.fileMasks.Add("*");
  struct Case {
    const char* name;
    std::u16string wide;
    int result;
  };
  const Case cases[] = {
      {"file.txt", u"", 1},
      {"a\\b\\c\\file.txt", u"", 1},
      {"noextension", u"", 1},
      {"__tav_setup", u"", 0},
      {"dir\\__TAV_x.dat", u"", 0},
      {"__Tav_", u"", 0},
      {"my__tav_file", u"", 1},   // only the start counts
      {"__tav_dir\\file", u"", 1},  // only the file-name component
      {"__ta", u"", 1},
      // The Unicode name, which may be the one created, counts as well.
      {"plain.txt", u"sub\\__TAV_hidden", 0},
      {"plain.txt", u"sub\\\u00e9t\u00e9", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // It starts true, so the call must actively clear it. The second call passes null, showing the
    // flag is optional and the result does not change.
    bool exact = true;
    EXPECT_EQ(SelectEntry(settings, Header(c.name, c.wide), &exact), c.result);
    EXPECT_FALSE(exact);  // "*" is no name
    EXPECT_EQ(SelectEntry(settings, Header(c.name, c.wide), nullptr), c.result);
  }
}

TEST(SelectEntryTest, PositionOfTheFirstMatchingMaskAndExactness) {
  ExtractionSettings settings;
  settings.fileMasks.Add("*.doc");
  settings.fileMasks.Add("README.TXT");
  settings.fileMasks.Add("*.txt");
  bool exact = false;
  // "readme.txt" also fits "*.txt", but README.TXT comes earlier and matches regardless of case.
  // The result is 2, and because that mask has no wildcard, exact is set.
  EXPECT_EQ(SelectEntry(settings, Header("readme.txt"), &exact), 2);
  EXPECT_TRUE(exact);
  EXPECT_EQ(SelectEntry(settings, Header("other.txt"), &exact), 3);
  EXPECT_FALSE(exact);
  EXPECT_EQ(SelectEntry(settings, Header("x.bin"), &exact), 0);
  // Settings with no masks select nothing.
  ExtractionSettings none;
  EXPECT_EQ(SelectEntry(none, Header("x.bin"), nullptr), 0);
}

}  // namespace
