/*
 * Checks ExtractionSettings: its defaults, and the name lists, which keep insertion order and can
 * be cleared and filled again. It also checks the password holder, which cuts its text to
 * kMaxPassword - 1 characters and zeroes its buffer on Set and on Wipe.
 */
#include "extract/settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ExtractionSettings, Defaults) {
  ExtractionSettings s;
  EXPECT_EQ(s.command, 'X');
  EXPECT_EQ(s.fileMasks.Count(), 0u);
  EXPECT_EQ(s.archiveNames.Count(), 0u);
  EXPECT_STREQ(s.destination, "");
  EXPECT_EQ(s.destinationWide[0], 0);
  EXPECT_TRUE(s.keys.password.IsEmpty());
  EXPECT_TRUE(s.restoreSecurity);
  EXPECT_FALSE(s.openShared);
  // Only the modification time is set by default; creation and access times are off.
  EXPECT_EQ(s.setModificationTime, 1);
  EXPECT_EQ(s.setCreationTime, 0);
  EXPECT_EQ(s.setAccessTime, 0);
}

TEST(ExtractionSettings, NameListsKeepTheirOrder) {
  ExtractionSettings s;
  s.fileMasks.Add("*");
  s.archiveNames.Add("C:\\dir\\setup.exe");
  s.archiveNames.Add("");
  // A 1023-character name comes back whole, and an empty name is kept as its own entry.
  s.archiveNames.Add(std::string(1023, 'n').c_str());
  EXPECT_EQ(s.fileMasks.Count(), 1u);
  EXPECT_STREQ(s.fileMasks.Item(0), "*");
  ASSERT_EQ(s.archiveNames.Count(), 3u);
  EXPECT_STREQ(s.archiveNames.Item(0), "C:\\dir\\setup.exe");
  EXPECT_STREQ(s.archiveNames.Item(1), "");
  EXPECT_EQ(std::string(s.archiveNames.Item(2)), std::string(1023, 'n'));
  // After Clear the list starts again at index 0.
  s.archiveNames.Clear();
  EXPECT_EQ(s.archiveNames.Count(), 0u);
  s.archiveNames.Add("again");
  EXPECT_STREQ(s.archiveNames.Item(0), "again");
}

TEST(ExtractionSettings, PasswordIsCutAndWiped) {
  ExtractionSettings s;
  // Of the 200 characters, kMaxPassword - 1 are kept, which leaves room for the terminating zero.
  s.keys.password.Set(std::string(200, 'p').c_str());
  EXPECT_EQ(std::string(s.keys.password.Text()), std::string(kMaxPassword - 1, 'p'));
  s.keys.password.Set("secret");
  // text points into the holder's own buffer, so the checks below see that same storage after Set
  // and after Wipe.
  const char* text = s.keys.password.Text();
  // Set wipes what was there before: nothing of the longer one is left.
  for (int i = 6; i < kMaxPassword; ++i) EXPECT_EQ(text[i], 0) << i;
  s.keys.password.Wipe();
  // Wipe zeroes every byte up to kMaxPassword, not only the ones before the terminator.
  for (int i = 0; i < kMaxPassword; ++i) EXPECT_EQ(text[i], 0) << i;
}

}  // namespace
