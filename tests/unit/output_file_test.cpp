// The overwrite policy: what happens to an existing file (or folder entry
// over a file) under each answer of the replace question, through the
// extraction driver and through CreateOutputFile directly.
#include "extract/output_file.h"

#include <gtest/gtest.h>

#include <string>

#include "archive/disk_file.h"
#include "extract_fixture.h"
#include "util/charset.h"

using testarc::Block;
using testarc::File;

namespace {

std::string TwoFiles() {
  // Two files, one in the root and one in sub, so each case can be asked about twice.
  return testarc::kMarker + testarc::MainBlock() + Block(File("f.txt", "new f")) +
         Block(File("sub\\g.txt", "new g")) + testarc::EndBlock();
}

using OverwriteTest = ExtractTest;

TEST_F(OverwriteTest, Answers) {
  struct Case {
    const char* what;
    std::vector<ReplaceAnswer> answers;
    std::vector<std::string> renames;
    std::vector<std::pair<std::string, std::string>> expect;  // file, contents
    size_t questions;
    uint32_t attempted;
  };
  // attempted is the count Extract returns, and questions counts the replace questions shown. In
  // the rename onto g.txt, the root g.txt exists, so a second question answered yes gives it new
  // f; sub\g.txt is then kept, for 3 questions and 1 file.
  const Case cases[] = {
      {"yes", {kReplaceYes, kReplaceYes}, {}, {{"f.txt", "new f"}, {"sub\\g.txt", "new g"}}, 2, 2},
      {"no", {kReplaceNo, kReplaceNo}, {}, {{"f.txt", "old f"}, {"sub\\g.txt", "old g"}}, 2, 0},
      {"yes, then no",
       {kReplaceYes, kReplaceNo},
       {},
       {{"f.txt", "new f"}, {"sub\\g.txt", "old g"}},
       2,
       1},
      {"yes to all", {kReplaceYesToAll}, {}, {{"f.txt", "new f"}, {"sub\\g.txt", "new g"}}, 1, 2},
      {"no to all", {kReplaceNoToAll}, {}, {{"f.txt", "old f"}, {"sub\\g.txt", "old g"}}, 1, 0},
      // A bare new name stays in the entry's folder.
      {"rename, bare name",
       {kReplaceRename, kReplaceRename},
       {"f2.txt", "g2.txt"},
       {{"f.txt", "old f"}, {"f2.txt", "new f"}, {"sub\\g.txt", "old g"}, {"sub\\g2.txt", "new g"}},
       2,
       2},
      // A renamed target that exists too is asked about again.
      {"rename onto another existing file",
       {kReplaceRename, kReplaceYes, kReplaceNo},
       {"g.txt"},
       {{"f.txt", "old f"}, {"g.txt", "new f"}, {"sub\\g.txt", "old g"}},
       3,
       1},
      // The question could not be shown: the existing file is kept, quietly.
      {"not shown",
       {kReplaceNotShown, kReplaceNotShown},
       {},
       {{"f.txt", "old f"}, {"sub\\g.txt", "old g"}},
       2,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Run state, UI records and old files are reset for each case. The root g.txt matters only to
    // the rename onto an existing file.
    g_run = RunState{};
    ui.lines.clear();
    ui.replaceQuestions.clear();
    Put("f.txt", "old f");
    Put("g.txt", "old other");
    Put("sub\\g.txt", "old g");
    ui.replaceAnswers.assign(c.answers.begin(), c.answers.end());
    ui.renameAnswers.assign(c.renames.begin(), c.renames.end());
    EXPECT_EQ(Extract(TwoFiles()), c.attempted);
    for (const auto& file : c.expect) EXPECT_EQ(Contents(file.first), file.second) << file.first;
    EXPECT_EQ(ui.replaceQuestions.size(), c.questions);
    // Every queued answer must be used, so no case asks fewer questions than it expects.
    EXPECT_TRUE(ui.replaceAnswers.empty());
    EXPECT_TRUE(Errors().empty());
    // The destination is emptied so the next case starts from the same three files.
    std::filesystem::remove_all(dest);
    std::filesystem::create_directory(dest);
  }
}

// A new name with folders is taken as the whole output path, and its missing folders are made.
TEST_F(OverwriteTest, RenameWithAFolderPartNamesTheWholeOutput) {
  Put("f.txt", "old f");
  std::string elsewhere = dir.File("elsewhere") + "\\deeper\\moved.txt";
  ui.replaceAnswers = {kReplaceRename};
  ui.renameAnswers = {elsewhere};
  Extract(testarc::kMarker + testarc::MainBlock() + Block(File("f.txt", "new f")) +
          testarc::EndBlock());
  EXPECT_EQ(Contents("f.txt"), "old f");
  EXPECT_EQ(ReadWholeFile(dir.File("elsewhere") + "/deeper/moved.txt"), "new f");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(OverwriteTest, ReadOnlyTargets) {
  for (bool preset : {false, true}) {
    SCOPED_TRACE(preset ? "overwrite switch" : "answered yes");
    g_run = RunState{};
    g_run.overwriteAll = preset ? 1 : 0;
    ui.replaceQuestions.clear();
    Put("f.txt", "old f");
    ASSERT_TRUE(SetPathAttributes(Out("f.txt").c_str(), nullptr, 0x01));
    ui.replaceAnswers = {kReplaceYes};
    Extract(testarc::kMarker + testarc::MainBlock() + Block(File("f.txt", "new f")) +
            testarc::EndBlock());
    EXPECT_EQ(Contents("f.txt"), "new f");
    // With the overwrite switch no question is asked, so the queued yes stays unused; either way
    // the read-only file is replaced.
    EXPECT_EQ(ui.replaceQuestions.size(), preset ? 0u : 1u);
    EXPECT_TRUE(Errors().empty());
  }
}

TEST_F(OverwriteTest, SkipSwitchKeepsQuietly) {
  g_run.skipExisting = 1;
  Put("f.txt", "old f");
  Extract(testarc::kMarker + testarc::MainBlock() + Block(File("f.txt", "new f")) +
          testarc::EndBlock());
  EXPECT_EQ(Contents("f.txt"), "old f");
  EXPECT_TRUE(ui.replaceQuestions.empty());
  // The kept file still shows its Extracting line, but no question.
  EXPECT_EQ(Log(), Lines({"Extracting f.txt"}));
}

TEST_F(OverwriteTest, CancelEndsTheRun) {
  Put("f.txt", "old f");
  ui.replaceAnswers = {kReplaceCancel};
  // Cancel ends the process with code 255. EXPECT_EXIT runs it in a child process, so the parent
  // still sees the old file.
  EXPECT_EXIT(Extract(testarc::kMarker + testarc::MainBlock() + Block(File("f.txt", "new f")) +
                      testarc::EndBlock()),
              ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(Contents("f.txt"), "old f");
}

// Directly: the folder-entry form deletes the file in the way; parent
// folders are made for a new file.
TEST_F(OverwriteTest, CreateOutputFileDirectly) {
  bool skipped = true;
  char name[kMaxPath];
  std::strcpy(name, (dest + "\\a\\b\\new.txt").c_str());
  DiskFile out;
  // No file exists yet: the folders a and b are made, skipped is cleared, and the file is left
  // open.
  EXPECT_TRUE(CreateOutputFile(&out, name, nullptr, 0, 5, &skipped));
  EXPECT_FALSE(skipped);
  EXPECT_TRUE(out.IsOpen());
  EXPECT_TRUE(out.Close());

  ui.replaceAnswers = {kReplaceYes};
  // Without a file object, the existing file is asked about and, once answered yes, deleted.
  EXPECT_TRUE(CreateOutputFile(nullptr, name, nullptr, 0, 0, &skipped));
  EXPECT_FALSE(Exists("a\\b\\new.txt"));
  EXPECT_TRUE(ui.replaceAnswers.empty());

  // Rename empties the wide name, which no longer names the file.
  Put("r.txt", "r");
  std::strcpy(name, (dest + "\\r.txt").c_str());
  wchar16 wide[kMaxPath];
  ASSERT_TRUE(AnsiToWide(name, wide, kMaxPath));
  ui.replaceAnswers = {kReplaceRename};
  ui.renameAnswers = {"s.txt"};
  DiskFile renamed;
  // Rename writes the new path, s.txt in the same folder, into name and creates that file, while
  // r.txt stays as it was.
  EXPECT_TRUE(CreateOutputFile(&renamed, name, wide, 0, 0, &skipped));
  EXPECT_EQ(wide[0], 0);
  EXPECT_EQ(std::string(name), dest + "\\s.txt");
  EXPECT_TRUE(renamed.Close());
  EXPECT_EQ(Contents("r.txt"), "r");

  // name now holds the s.txt just made, so answering no keeps it, sets skipped and returns false
  // without opening anything.
  ui.replaceAnswers = {kReplaceNo};
  DiskFile kept;
  EXPECT_FALSE(CreateOutputFile(&kept, name, nullptr, 0, 0, &skipped));
  EXPECT_TRUE(skipped);
  EXPECT_FALSE(kept.IsOpen());
}

// Short aliases exist only on Windows file systems; elsewhere, and for a
// name that is no alias, nothing is freed.
TEST_F(OverwriteTest, FreeShortNameWithoutAlias) {
  Put("A.TXT", "a");
  Put("a_rather_long_name.text", "long");
  // Each call returns false: A.TXT is a plain short name, missing.txt does not exist, and the long
  // name has no alias outside Windows file systems.
  EXPECT_FALSE(FreeShortName(Out("A.TXT").c_str(), nullptr));
  EXPECT_FALSE(FreeShortName(Out("missing.txt").c_str(), nullptr));
  EXPECT_FALSE(FreeShortName(Out("a_rather_long_name.text").c_str(), nullptr));
  EXPECT_EQ(Contents("a_rather_long_name.text"), "long");
  FoundEntry found;
  // FindOne still finds the long file; off Windows, its short name field is empty.
  ASSERT_TRUE(FindOne(Out("a_rather_long_name.text").c_str(), nullptr, &found));
#ifndef _WIN32
  EXPECT_EQ(found.shortName[0], '\0');
#endif
}

}  // namespace
