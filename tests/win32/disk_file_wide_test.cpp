// Names outside the ANSI code page reach the file system through the wide calls.
#include <gtest/gtest.h>

#include <cstdlib>

#include "archive/disk_file.h"
#include "global_state.h"
#include "scripted_frontend.h"
#include "temp_dir.h"

namespace {

using DiskFileWideTest = GlobalStateTest;

TEST_F(DiskFileWideTest, NonAnsiNameRoundTrip) {
  if (std::getenv("TAV_EXPECT_WIN9X") != nullptr) GTEST_SKIP() << "no wide calls on Windows 98";
  ScriptedFrontend ui;
  TempDir dir;
  // Greek, Cyrillic and CJK letters: none of them exists in code page 1252.
  std::u16string wide = dir.Path().u16string() + u"\\\u03a9\u0416\u6f22.txt";
  {
    DiskFile out;
    ASSERT_TRUE(out.Create("ansi-fallback.txt", wide.c_str()));
    out.Write("data", 4);
    EXPECT_TRUE(out.Close());
  }
  std::filesystem::path path(wide);
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 4u);

  DiskFile in;
  ASSERT_TRUE(in.Open(nullptr, wide.c_str(), false, false));
  char buffer[8] = {};
  EXPECT_EQ(in.Read(buffer, sizeof(buffer)), 4);
  EXPECT_STREQ(buffer, "data");
  in.Close();
  EXPECT_TRUE(in.Delete());
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
