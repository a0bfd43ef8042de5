/*
 * Exercises DiskFile: creating, writing, seeking, truncating and reading files, how failed opens
 * and creates are reported and which exit code they set, the choice between wide and ANSI names,
 * deletion of output still open when destroyed, SavedPosition, the 256-slot table of open files
 * behind CloseAllFiles, and Retry or Cancel after a write error. Each test works in its own
 * temporary folder, with a scripted frontend that records messages and supplies answers to
 * questions.
 */
#include "archive/disk_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "global_state.h"
#include "scripted_frontend.h"
#include "temp_dir.h"

#if !defined(_WIN32)
#include <sys/resource.h>

#include <csignal>
#endif

namespace {

// Each test gets a fresh temporary folder and a frontend whose recorded lines and scripted retry
// answers the tests read and set.
class DiskFileTest : public GlobalStateTest {
 protected:
  TempDir dir;
  ScriptedFrontend ui;
};

TEST_F(DiskFileTest, CreateWriteReadSeekTruncate) {
  const std::string path = dir.File("a.bin");
  {
    DiskFile out;
    ASSERT_TRUE(out.Create(path.c_str(), nullptr));
    EXPECT_TRUE(out.createdForWrite);
    out.Write("0123456789abcdef", 16);
    // A zero-length write changes neither the position nor the length; both stay 16.
    out.Write("", 0);
    EXPECT_EQ(out.Tell(), 16);
    EXPECT_EQ(out.Length(), 16);
    out.Seek(-16, 2);  // a negative offset from the end is made absolute first
    EXPECT_EQ(out.Tell(), 0);
    out.Seek(4, 0);
    // Origin 1 is relative to the current position: 4 - 2 = 2, so the next byte read is '2'.
    out.Seek(-2, 1);
    EXPECT_EQ(out.Tell(), 2);
    EXPECT_EQ(out.ReadByte(), '2');
    // Truncating to 10 also leaves the position at 0, as the next check shows.
    out.TruncateAt(10);
    EXPECT_EQ(out.Tell(), 0);
    EXPECT_EQ(out.Length(), 10);
    EXPECT_TRUE(out.Close());
  }
  EXPECT_EQ(ReadWholeFile(path), "0123456789");

  DiskFile in;
  ASSERT_TRUE(in.Open(path.c_str(), nullptr, false, false));
  EXPECT_FALSE(in.createdForWrite);
  char buffer[32];
  // Asked for 32 bytes, Read returns the 10 that exist; at end of file Read gives 0 and ReadByte
  // gives 0.
  EXPECT_EQ(in.Read(buffer, sizeof(buffer)), 10);
  EXPECT_EQ(in.Read(buffer, sizeof(buffer)), 0);  // end of file
  EXPECT_EQ(in.ReadByte(), 0);
  EXPECT_STREQ(in.Name(), path.c_str());
}

TEST_F(DiskFileTest, ClosedFileSeeksWithoutACallAndCountsCloses) {
  DiskFile file;
  // A file that was never opened accepts SeekRaw and Close and reports success; CloseCount counts
  // both Close calls anyway.
  EXPECT_TRUE(file.SeekRaw(100, 0));
  EXPECT_TRUE(file.Close());  // nothing to close
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(file.CloseCount(), 2u);
}

TEST_F(DiskFileTest, OpenFailuresReportOrNot) {
  const std::string missing = dir.File("missing.bin");
  DiskFile file;
  // Open fails without a message. OpenOrReport adds "Cannot open" but leaves exit code 0, while
  // CreateOrReport sets kExitCreate.
  EXPECT_FALSE(file.Open(missing.c_str(), nullptr, false, false));
  EXPECT_TRUE(ui.lines.empty());
  EXPECT_FALSE(file.OpenOrReport(missing.c_str(), nullptr));
  EXPECT_EQ(ui.ErrorLines(), std::vector<std::string>{"Cannot open " + missing});
  EXPECT_EQ(g_errors.exitCode, 0);

  const std::string badFolder = dir.File("no-such-folder/x.bin");
  EXPECT_FALSE(file.CreateOrReport(badFolder.c_str(), nullptr));
  EXPECT_TRUE(file.createdForWrite);  // set even when creation fails
  EXPECT_EQ(ui.ErrorLines().back(), "Cannot create " + badFolder);
  EXPECT_EQ(g_errors.exitCode, kExitCreate);
}

TEST_F(DiskFileTest, WideNameIsUsedAndAnsiNameDerived) {
  if (std::getenv("TAV_EXPECT_WIN9X") != nullptr) GTEST_SKIP() << "no wide calls on Windows 98";
  const std::string path = dir.File("wide.txt");
  std::u16string wide(path.begin(), path.end());
  {
    DiskFile out;
    // Only a wide name is given, yet Name() returns the narrow path derived from it.
    ASSERT_TRUE(out.Create(nullptr, wide.c_str()));
    EXPECT_STREQ(out.Name(), path.c_str());  // messages can still name the file
    out.Write("w", 1);
  }
  EXPECT_FALSE(std::filesystem::exists(path));  // never closed: deleted
  WriteWholeFile(path, "x");
  DiskFile in;
  const char16_t empty[] = {0};
  // An empty wide name falls back to the ANSI call.
  EXPECT_TRUE(in.Open(path.c_str(), empty, false, false));
}

// The wide name is used on NT-class systems only; the 95/98/ME family takes
// the ANSI name (unit_tests.exe runs once more with Wine set to Windows 98).
TEST_F(DiskFileTest, WideCallOnlyOnNtClassSystems) {
  const bool win9x = std::getenv("TAV_EXPECT_WIN9X") != nullptr;
  const std::string ansi = dir.File("ansi.txt");
  const std::string wideTarget = dir.File("wide.txt");
  std::u16string wide(wideTarget.begin(), wideTarget.end());
  DiskFile out;
  // The two names point at different files, so whichever file appears shows which call was made.
  ASSERT_TRUE(out.Create(ansi.c_str(), wide.c_str()));
  out.Close();
  EXPECT_EQ(std::filesystem::exists(ansi), win9x);
  EXPECT_EQ(std::filesystem::exists(wideTarget), !win9x);
}

TEST_F(DiskFileTest, DestructorDeletesOpenOutputOnly) {
  const std::string output = dir.File("out.bin");
  const std::string kept = dir.File("kept.bin");
  const std::string noDelete = dir.File("nodelete.bin");
  {
    DiskFile out;
    ASSERT_TRUE(out.Create(output.c_str(), nullptr));
    out.Write("x", 1);
    DiskFile closed;
    ASSERT_TRUE(closed.Create(kept.c_str(), nullptr));
    closed.Close();
    DiskFile protectedOutput;
    ASSERT_TRUE(protectedOutput.Create(noDelete.c_str(), nullptr));
    // With allowDelete false, Delete refuses and the destructor keeps the file as well. The open
    // "out" is deleted; the closed "kept" survives.
    protectedOutput.allowDelete = false;
    EXPECT_FALSE(protectedOutput.Delete());
  }
  EXPECT_FALSE(std::filesystem::exists(output));
  EXPECT_TRUE(std::filesystem::exists(kept));
  EXPECT_TRUE(std::filesystem::exists(noDelete));
  // The protected file was closed and left the open-files table.
  EXPECT_TRUE(CloseAllFiles());
}

// Leaving the first scope restores position 3 after the seek to 8. In the second scope the file is
// closed and reopened, so the saved 3 is not applied and the position stays 5.
TEST_F(DiskFileTest, SavedPositionIsNotRestoredIntoAReopenedFile) {
  const std::string path = dir.File("vol.bin");
  WriteWholeFile(path, "0123456789");
  DiskFile file;
  ASSERT_TRUE(file.Open(path.c_str(), nullptr, false, false));
  file.Seek(3, 0);
  {
    SavedPosition saved(file);
    file.Seek(8, 0);
  }
  EXPECT_EQ(file.Tell(), 3);
  {
    SavedPosition saved(file);
    file.Close();
    ASSERT_TRUE(file.Open(path.c_str(), nullptr, false, false));
    file.Seek(5, 0);
  }
  EXPECT_EQ(file.Tell(), 5);
}

// 257 files are created. CloseAllFiles closes the 256 registered ones and, because they are open
// output, deletes them.
TEST_F(DiskFileTest, TableHolds256FilesAndCloseAllSkipsTheRest) {
  std::vector<std::unique_ptr<DiskFile>> files;
  for (int i = 0; i < 257; ++i) {
    files.push_back(std::make_unique<DiskFile>());
    std::string path = dir.File("f" + std::to_string(i));
    ASSERT_TRUE(files.back()->Create(path.c_str(), nullptr)) << i;
  }
  EXPECT_TRUE(CloseAllFiles());
  for (int i = 0; i < 256; ++i) {
    EXPECT_FALSE(files[i]->IsOpen());
    EXPECT_FALSE(std::filesystem::exists(dir.File("f" + std::to_string(i))));
  }
  // The 257th works but is not registered, so CloseAllFiles does not see it.
  EXPECT_TRUE(files[256]->IsOpen());
  // The unregistered file still writes and closes normally and keeps its contents.
  files[256]->Write("z", 1);
  EXPECT_TRUE(files[256]->Close());
  EXPECT_EQ(ReadWholeFile(dir.File("f256")), "z");
}

TEST_F(DiskFileTest, WriteErrorCancelEndsWithCode5AndDeletesTheFile) {
  const std::string path = dir.File("cancel.bin");
  // This runs in a child process. The file is reopened read-only but marked as created for
  // writing, so the write fails; the scripted "no" to the retry question ends the process with
  // kExitWrite.
  EXPECT_EXIT(
      {
        ScriptedFrontend child;
        DiskFile out;
        out.Create(path.c_str(), nullptr);
        out.Write("abc", 3);
        out.Close();
        // Reopened read-only: every write fails.
        out.Open(path.c_str(), nullptr, false, false);
        out.createdForWrite = true;
        child.retryAnswers = {false};
        out.Write("def", 3);
      },
      ::testing::ExitedWithCode(kExitWrite), "");
  // The child deleted the file before exiting, as the parent sees here.
  EXPECT_FALSE(std::filesystem::exists(path));
}

#if !defined(_WIN32)
// A write that fails after part of the buffer was written, followed by
// Retry, leaves the whole buffer written once, where the first attempt began.
TEST_F(DiskFileTest, RetryRewritesTheWholeBufferAtTheSamePlace) {
  const std::string path = dir.File("retry.bin");
  // With SIGXFSZ ignored, a write past the size limit fails with an error instead of killing the
  // process; the old limit is kept so it can be restored.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  std::string payload(3000, '\0');
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>('a' + i % 26);
  {
    DiskFile out;
    ASSERT_TRUE(out.Create(path.c_str(), nullptr));
    out.Write("HEAD", 4);
    rlimit small = old;
    small.rlim_cur = 4 + 1000;  // the next write stops after 1000 bytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ui.retryAnswers = {true};
    ui.onRetryQuestion = [&old] { setrlimit(RLIMIT_FSIZE, &old); };  // room made
    // The first attempt stops after 1000 of the 3000 bytes. After Retry the whole buffer is
    // written again from offset 4, so the file ends up as HEAD, the payload once, then TAIL.
    out.Write(payload.data(), static_cast<uint32_t>(payload.size()));
    // The limit is restored here too, so later writes and tests are not capped.
    setrlimit(RLIMIT_FSIZE, &old);
    out.Write("TAIL", 4);
    ASSERT_TRUE(out.Close());
  }
  EXPECT_EQ(ui.retryQuestions.size(), 1u);
  EXPECT_EQ(ui.retryQuestions[0],
            "Error: Write error in the file " + path + ". Probably the disk is full");
  EXPECT_EQ(ReadWholeFile(path), "HEAD" + payload + "TAIL");
}
#endif

}  // namespace
