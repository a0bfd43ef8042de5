#include "archive/volumes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "extract_fixture.h"

namespace {

TEST(MakeNextVolumeName, BothSchemes) {
  struct Case {
    const char* name;
    bool oldStyle;
    const char* next;
  };
  const Case cases[] = {
      {"setup.exe", true, "setup.t00"},
      {"setup.sfx", true, "setup.t00"},
      {"setup.tav", true, "setup.t00"},
      {"setup", true, "setup.t00"},
      {"setup.", true, "setup.t00"},
      {"setup.t09", true, "setup.t10"},
      {"setup.t99", true, "setup.u00"},
      {"setup.999", true, "setup.A00"},
      {"setup.a", true, "setup.a00"},
      {"SETUP.EXE", true, "SETUP.t00"},
      // The installer's first volume goes on as an archive.
      {"setup.part1.exe", false, "setup.part2.tav"},
      {"setup.part1.tav", false, "setup.part2.tav"},
      {"setup.part9.tav", false, "setup.part10.tav"},
      {"setup.part99.tav", false, "setup.part100.tav"},
      {"setup.part09.tav", false, "setup.part10.tav"},
      {"name.part1of3.tav", false, "name.part2of3.tav"},
      // Only the file-name part is searched: the folder's digits stay.
      {"disk2/setup.part1.tav", false, "disk2/setup.part2.tav"},
      {"disk2\\setup.part1.tav", false, "disk2\\setup.part2.tav"},
      // No number in the name: the old scheme's name.
      {"disk2/setup.tav", false, "disk2/setup.t00"},
      // The old scheme keeps to its rule whatever the name looks like.
      {"setup.part1.exe", true, "setup.part1.t00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char name[kMaxPath];
    strcpy(name, c.name);
    EXPECT_TRUE(MakeNextVolumeName(name, c.oldStyle));
    EXPECT_STREQ(name, c.next);
  }
}

// A name that would not fit the buffer is no name: it stays as it was.
TEST(MakeNextVolumeName, ANameThatDoesNotFitFails) {
  for (const char* tail : {"", ".part9.tav"}) {
    SCOPED_TRACE(tail);
    std::string full = std::string(kMaxPath - 1 - strlen(tail), 'n') + tail;
    char name[kMaxPath];
    strcpy(name, full.c_str());
    EXPECT_FALSE(MakeNextVolumeName(name, false));
    EXPECT_EQ(full, name);
  }
}

// The golden three-volume set: split.txt runs from the first volume through
// the second into the third.
class VolumeSwitchTest : public ExtractTest {
 protected:
  void SetUp() override {
    ExtractTest::SetUp();
    for (const char* part : {"vol_new.part1.tav", "vol_new.part2.tav", "vol_new.part3.tav"}) {
      Copy(part, part);
    }
  }
  void Copy(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(std::string(TAV_GOLDEN_DIR) + "/" + from, dir.File(to),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(dir.File(to), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
  }
  void Extract() { ExtractFile(dir.File("vol_new.part1.tav"), ExtractOptions()); }
  bool Extracted(const std::string& name) {
    return std::filesystem::exists(std::filesystem::path(dest) / name);
  }
  void ExpectGivenUp() {
    EXPECT_EQ(Errors(), Lines({"The required volume is absent", "CRC failed in split.txt"}));
    EXPECT_EQ(g_errors.exitCode, kExitCrc);
    EXPECT_TRUE(Extracted("a.txt"));
    EXPECT_FALSE(Extracted("split.txt"));  // nothing half-written is left
    EXPECT_FALSE(Extracted("c.txt"));
  }
};

TEST_F(VolumeSwitchTest, MissingVolumeCancelled) {
  std::filesystem::remove(dir.File("vol_new.part2.tav"));
  Extract();
  EXPECT_EQ(ui.volumeQuestions, Lines({dir.File("vol_new.part2.tav")}));
  ExpectGivenUp();
}

TEST_F(VolumeSwitchTest, MissingVolumeFoundUnderTheNameTheUserGives) {
  std::filesystem::rename(dir.File("vol_new.part2.tav"), dir.File("second.tav"));
  ui.volumeAnswers = {dir.File("second.tav"), dir.File("vol_new.part3.tav")};
  Extract();
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(g_errors.exitCode, kExitSuccess);
  EXPECT_EQ(ReadWholeFile(dest + "/split.txt").size(), 30000u);
  EXPECT_TRUE(Extracted("c.txt"));
  // The name after the one the user gave holds no number to count up: the
  // third volume is asked for under the old scheme's name.
  EXPECT_EQ(ui.volumeQuestions, Lines({dir.File("vol_new.part2.tav"), dir.File("second.t00")}));
}

// An archive that does not hold the entry's continuation is not taken for
// the next volume, nor is the volume being left: the question comes again.
TEST_F(VolumeSwitchTest, WrongVolumesAreAskedForAgain) {
  Copy("vol_old.t00", "vol_new.part2.tav");
  ui.volumeAnswers = {dir.File("vol_new.part1.tav")};
  Extract();
  EXPECT_EQ(ui.volumeQuestions, Lines({dir.File("vol_new.part2.tav"), dir.File("vol_new.part1.tav")}));
  ExpectGivenUp();
}

// A damaged volume in the set: the messages and exit code of bad data,
// the damaged entry not left behind, the entries around it extracted.
TEST_F(VolumeSwitchTest, DamagedVolumes) {
  const std::string part2 = dir.File("vol_new.part2.tav");
  const std::string whole = ReadWholeFile(part2);
  struct Case {
    const char* what;
    std::string bytes;
    Lines errors;
  };
  std::string changed = whole;
  changed[1000] = static_cast<char>(changed[1000] ^ 0xFF);
  const Case cases[] = {
      {"cut short", whole.substr(0, 1500),
       {"CRC failed in split.txt", "Unexpected end of archive"}},
      {"a packed part changed", changed,
       {"Packed data CRC failed in split.txt", "CRC failed in split.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetErrors();
    ui.lines.clear();
    std::filesystem::remove_all(dest);
    std::filesystem::create_directory(dest);
    WriteWholeFile(part2, c.bytes);
    Extract();
    EXPECT_EQ(Errors(), c.errors);
    EXPECT_EQ(g_errors.exitCode, kExitCrc);
    EXPECT_TRUE(Extracted("a.txt"));
    EXPECT_FALSE(Extracted("split.txt"));
    EXPECT_TRUE(Extracted("c.txt"));
  }
}

}  // namespace
