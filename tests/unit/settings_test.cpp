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
  EXPECT_STREQ(s.password, "");
  EXPECT_TRUE(s.restoreSecurity);
  EXPECT_FALSE(s.openShared);
  EXPECT_EQ(s.setModificationTime, 1);
  EXPECT_EQ(s.setCreationTime, 0);
  EXPECT_EQ(s.setAccessTime, 0);
}

TEST(ExtractionSettings, NameListsKeepTheirOrder) {
  ExtractionSettings s;
  s.fileMasks.Add("*");
  s.archiveNames.Add("C:\\dir\\setup.exe");
  s.archiveNames.Add("");
  s.archiveNames.Add(std::string(1023, 'n').c_str());
  EXPECT_EQ(s.fileMasks.Count(), 1u);
  EXPECT_STREQ(s.fileMasks.Item(0), "*");
  ASSERT_EQ(s.archiveNames.Count(), 3u);
  EXPECT_STREQ(s.archiveNames.Item(0), "C:\\dir\\setup.exe");
  EXPECT_STREQ(s.archiveNames.Item(1), "");
  EXPECT_EQ(std::string(s.archiveNames.Item(2)), std::string(1023, 'n'));
  s.archiveNames.Clear();
  EXPECT_EQ(s.archiveNames.Count(), 0u);
  s.archiveNames.Add("again");
  EXPECT_STREQ(s.archiveNames.Item(0), "again");
}

TEST(ExtractionSettings, PasswordIsWiped) {
  ExtractionSettings s;
  strcpy(s.password, "secret");
  s.WipePassword();
  for (char c : s.password) EXPECT_EQ(c, 0);
}

}  // namespace
