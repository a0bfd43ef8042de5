/*
 * Tests the shell's action helpers against real files and programs: splitting a script's program
 * command into file, parameters and verb, starting programs with RunProgram, naming and removing
 * temporary folders, deleting by wildcard, telling root folders, and remembering a chosen folder
 * in the registry. ActionsTest makes a fresh temporary folder the current one in SetUp and returns
 * to the previous folder in TearDown, so relative names such as marker land inside it. A started
 * program proves it ran by the marker file it writes, and RecordingDialogs records how the start
 * dialog is shown around the wait. Each test sets the g_run fields it depends on before calling
 * the code under test.
 */
#include "shell/actions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "global_state.h"
#include "platform/platform.h"
#include "recording_dialogs.h"
#include "temp_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// One row of the split table: the command and pass-through text given, then the file, parameters
// and verb expected; a null parameters or verb means the split must leave that pointer null.
struct SplitCase {
  const char* command;
  const char* passThrough;
  const char* file;
  const char* parameters;  // null: none
  const char* verb;
};

// Pass-through text joins the parameters after one blank ("setup.exe" with " /s" gives "/s"). A
// quoted name keeps the blank before its own parameters (" /q /s"). An unclosed quote still yields
// the name, with null parameters. Any name ending in .inf, in any case, gets the verb Install, but
// "driver.inf.txt" does not.
TEST(SplitProgramCommand, Cases) {
  const SplitCase cases[] = {
      {"setup.exe", "", "setup.exe", nullptr, nullptr},
      {"setup.exe /q", "", "setup.exe", "/q", nullptr},
      {"setup.exe", "/s", "setup.exe", "/s", nullptr},
      {"setup.exe", " /s", "setup.exe", "/s", nullptr},
      {"\"C:\\My Dir\\setup.exe\" /q", " /s", "C:\\My Dir\\setup.exe", " /q /s", nullptr},
      {"\"C:\\My Dir\\setup.exe\"", "", "C:\\My Dir\\setup.exe", "", nullptr},
      {"\"C:\\My Dir\\setup.exe", "", "C:\\My Dir\\setup.exe", nullptr, nullptr},  // never closed
      {"prog \"arg with blanks\" x", "", "prog", "\"arg with blanks\" x", nullptr},
      {"driver.INF", "", "driver.INF", nullptr, "Install"},
      {"\"my driver.inf\" x", "", "my driver.inf", " x", "Install"},
      {"driver.inf.txt", "", "driver.inf.txt", nullptr, nullptr},
      // A slash right after the name does not end it: the start then fails.
      {"setup.exe/s", "", "setup.exe/s", nullptr, nullptr},
  };
  // Each command is first copied into a buffer the size of a script line, the form in which the
  // split receives it.
  for (const SplitCase& c : cases) {
    char command[kScriptLineSize];
    snprintf(command, sizeof(command), "%s", c.command);
    ProgramCommand split;
    SplitProgramCommand(command, c.passThrough, &split);
    EXPECT_STREQ(split.file, c.file) << c.command;
    // Null and empty are distinct expectations here: null means no parameters at all, while ""
    // comes from a closed quote with nothing after it.
    if (c.parameters == nullptr) {
      EXPECT_EQ(split.parameters, nullptr) << c.command;
    } else {
      EXPECT_STREQ(split.parameters, c.parameters) << c.command;
    }
    EXPECT_STREQ(split.verb, c.verb) << c.command;
  }
}

// The numbers add up: a name of kScriptLineSize - 10 bytes, one byte between name and parameters,
// 8 bytes of pass-through and a terminator fill the buffer exactly, so only 8 of the 100 't'
// survive.
TEST(SplitProgramCommand, PassThroughIsCutToTheBuffer) {
  char command[kScriptLineSize];
  std::string program(kScriptLineSize - 10, 'p');
  snprintf(command, sizeof(command), "%s", program.c_str());
  std::string tail(100, 't');
  ProgramCommand split;
  SplitProgramCommand(command, tail.c_str(), &split);
  ASSERT_NE(split.parameters, nullptr);
  EXPECT_EQ(std::string(split.parameters), std::string(8, 't'));
}

// Runs in a fresh temporary folder made the current one.
class ActionsTest : public GlobalStateTest {
 protected:
  // The current folder is saved before switching so TearDown can return to it; a failed temporary
  // folder stops the test before anything runs in the wrong place.
  void SetUp() override {
    GlobalStateTest::SetUp();
    ASSERT_TRUE(folder_.ok());
    ASSERT_TRUE(plat::CurrentFolderA(previous_, sizeof(previous_)));
    ASSERT_TRUE(plat::SetCurrentFolderA(folder_.path().c_str()));
  }
  // Returning to the saved folder first means the temporary folder is no longer the current one
  // when the test ends.
  void TearDown() override {
    plat::SetCurrentFolderA(previous_);
    GlobalStateTest::TearDown();
  }
  // Uses attributes rather than opening the file, so it answers for folders as well as files.
  bool Exists(const std::string& name) const {
    return plat::GetAttributesA(name.c_str()) != plat::kInvalidAttributes;
  }
  // A program in the current folder that writes "ran" into the file marker
  // when started with MarkerArguments().
  void MakeMarkerTool(const char* name) {
#ifdef _WIN32
    // On Windows a copy of the system's command interpreter serves as the tool, and
    // MarkerArguments supplies the /c command it runs. Elsewhere a shell script writes the marker
    // itself and needs the execute bit.
    std::ifstream in("C:\\windows\\system32\\cmd.exe", std::ios::binary);
    std::ofstream out(folder_.Path(name), std::ios::binary);
    out << in.rdbuf();
#else
    ASSERT_TRUE(folder_.WriteFile(folder_.Path(name), "#!/bin/sh\necho ran > marker\n"));
    ASSERT_EQ(MakeExecutable(folder_.Path(name)), 0);
#endif
  }
  // Empty outside Windows because the script needs no arguments.
  static std::string MarkerArguments() {
#ifdef _WIN32
    return " /c echo ran> marker";
#else
    return "";
#endif
  }
  // A command of the system's interpreter that writes marker, with the
  // interpreter named by its full path or by its bare name, which no file of
  // the current folder matches.
  static std::string ShellWritingMarker(bool fullPath) {
#ifdef _WIN32
    // The bare name "cmd" or "sh" matches no file in the fresh current folder, which is what the
    // presetup test relies on.
    return std::string(fullPath ? "C:\\windows\\system32\\cmd.exe" : "cmd") +
           " /c echo ran> marker";
#else
    return std::string(fullPath ? "/bin/sh" : "sh") + " -c \"echo ran > marker\"";
#endif
  }
  // Backslashes become slashes because the tests build paths with backslashes, for example
  // "c.tmp\\inner.txt", while chmod needs the native form. Returns chmod's result, 0 on success;
  // on Windows there is nothing to do and it returns 0.
  static int MakeExecutable(const std::string& name) {
#ifdef _WIN32
    (void)name;
    return 0;
#else
    std::string native = name;
    for (char& c : native) {
      if (c == '\\') c = '/';
    }
    return chmod(native.c_str(), 0755);
#endif
  }

  TempFolder folder_;
  // The folder that was current before SetUp; TearDown returns to it.
  char previous_[kMaxPath];
};

// With presetup (the second argument true), a program named by a bare name with no matching file,
// even with .exe added, is skipped. The marker is checked right after the second call, so that run
// must also have been waited for.
TEST_F(ActionsTest, PresetupIsSkippedWhenNeitherTheFileNorItsExeExists) {
  char command[kScriptLineSize];
  snprintf(command, sizeof(command), "%s", ShellWritingMarker(false).c_str());
  RunProgram(command, true);
  EXPECT_FALSE(Exists(folder_.Path("marker")));
  // Named by a file that exists, the same program runs and is waited for.
  snprintf(command, sizeof(command), "%s", ShellWritingMarker(true).c_str());
  RunProgram(command, true);
  EXPECT_TRUE(Exists(folder_.Path("marker")));
}

// "tool" has no extension, yet tool.exe is found and run. A shown dialog is hidden during the wait
// and shown again afterwards: Show(start,0), then Show(start,1).
TEST_F(ActionsTest, PresetupRunsTheExeOfANameWithoutExtensionAndWaitsWithTheDialogHidden) {
  RecordingDialogs dialogs;
  dialogs.shown = true;
  MakeMarkerTool("tool.exe");
  // Routes the dialog calls to the recorder, so dialogs.calls sees them.
  g_run.startDialogWindow = RecordingDialogs::StartWindow();
  char command[kScriptLineSize];
  snprintf(command, sizeof(command), "tool%s", MarkerArguments().c_str());
  RunProgram(command, true);
  // Only the first three bytes are compared because the two interpreters end the echoed line
  // differently.
  EXPECT_EQ(folder_.ReadFile(folder_.Path("marker")).substr(0, 3), "ran");
  EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"Show(start,0)", "Show(start,1)"}));

  // A hidden dialog stays hidden.
  dialogs.calls.clear();
  dialogs.shown = false;
  plat::RemoveFileA(folder_.Path("marker").c_str());
  snprintf(command, sizeof(command), "tool%s", MarkerArguments().c_str());
  RunProgram(command, true);
  EXPECT_TRUE(Exists(folder_.Path("marker")));
  EXPECT_TRUE(dialogs.calls.empty());
}

#ifndef _WIN32
// The quoted path with a blank stays one program. "b c" stays one argument, and d\"e yields a
// literal quote. The pass-through text is split the same way and comes after the script's own
// parameters, giving "-a", "b c", d"e, "/s", "x y".
TEST_F(ActionsTest, QuotedProgramWithBlanksGetsItsParametersAndThePassThroughText) {
  const std::string program = folder_.Path("arg recorder.exe");
  ASSERT_TRUE(folder_.WriteFile(
      program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt\n"));
  ASSERT_EQ(MakeExecutable(program), 0);
  g_run.tempMode = true;
  snprintf(g_run.passThroughArgs, sizeof(g_run.passThroughArgs), " /s \"x y\"");
  char command[kScriptLineSize];
  snprintf(command, sizeof(command), "\"%s\" -a \"b c\" d\\\"e", program.c_str());
  RunProgram(command, false);
  EXPECT_EQ(folder_.ReadFile(folder_.Path("args.txt")), "-a\nb c\nd\"e\n/s\nx y\n");
}
#endif

// The name is the temp folder, then TavSFX, then only digits, and it names nothing that exists.
// Once that folder is made, the next name has the same prefix and a larger number, and it is also
// free.
TEST_F(ActionsTest, NewTempFolderNameTakesTheFirstFreeNumber) {
  char first[kMaxPath], second[kMaxPath], temp[kMaxPath];
  ASSERT_TRUE(plat::TempFolderA(temp, sizeof(temp)));
  NewTempFolderName(first);
  const std::string name(first);
  const size_t prefix = strlen(temp);
  ASSERT_EQ(name.compare(0, prefix, temp), 0) << name;
  ASSERT_EQ(name.compare(prefix, 6, "TavSFX"), 0) << name;
  ASSERT_GT(name.size(), prefix + 6);
  EXPECT_EQ(name.find_first_not_of("0123456789", prefix + 6), std::string::npos) << name;
  EXPECT_EQ(plat::GetAttributesA(first), plat::kInvalidAttributes);
  ASSERT_TRUE(plat::MakeDirectoryA(first));
  NewTempFolderName(second);
  EXPECT_EQ(std::string(second).compare(0, prefix + 6, name, 0, prefix + 6), 0) << second;
  EXPECT_GT(atoi(second + prefix + 6), atoi(first + prefix + 6));
  EXPECT_EQ(plat::GetAttributesA(second), plat::kInvalidAttributes);
  // Removes the folder made for the second request so nothing is left in the system's temp folder.
  plat::RemoveDirectoryPathA(first);
}

// A folder name, whether temporary mode was declined, and whether the folder must be gone
// afterwards.
struct RemoveCase {
  const char* name;
  bool declined;
  bool removed;
};

// Each folder holds sub\file.txt and is made current before RemoveTempFolder. "TavSFX12" and
// "tavsfx-lower" start with the prefix in some case and are removed with their contents, leaving
// the parent current. "MyTavSFX" (prefix not at the start), "TavSF" (too short) and a declined run
// are kept and stay current.
TEST_F(ActionsTest, RemoveTempFolderOnlyRemovesTemporaryFolders) {
  const RemoveCase cases[] = {
      {"TavSFX12", false, true},
      {"tavsfx-lower", false, true},
      {"TavSFX12", true, false},
      {"MyTavSFX", false, false},
      {"TavSF", false, false},
  };
  for (const RemoveCase& c : cases) {
    const std::string dir = folder_.Path(c.name);
    ASSERT_TRUE(plat::MakeDirectoryA(dir.c_str()));
    ASSERT_TRUE(plat::MakeDirectoryA((dir + "\\sub").c_str()));
    ASSERT_TRUE(folder_.WriteFile(dir + "\\sub\\file.txt", "x"));
    ASSERT_TRUE(plat::SetCurrentFolderA(dir.c_str()));
    g_run.tempModeDeclined = c.declined;
    RemoveTempFolder();
    char current[kMaxPath];
    ASSERT_TRUE(plat::CurrentFolderA(current, sizeof(current)));
    EXPECT_EQ(!Exists(dir), c.removed) << c.name;
    char expected[kMaxPath];
    // FullPathA puts the expected folder into the same form CurrentFolderA returns, so the two can
    // be compared as text.
    ASSERT_TRUE(plat::FullPathA((c.removed ? folder_.path() : dir).c_str(), expected,
                                sizeof(expected)));
    EXPECT_STREQ(current, expected) << c.name;
    ASSERT_TRUE(plat::SetCurrentFolderA(folder_.path().c_str()));
  }
}

// The wildcard removes a plain file, a read-only one and a folder with content, and leaves no file
// named a.tmp.0.tmp behind. An exact name removes just that file, and a pattern that matches
// nothing returns quietly.
TEST_F(ActionsTest, DeleteMatchingRemovesFilesAndFoldersThatMatch) {
  ASSERT_TRUE(folder_.WriteFile(folder_.Path("a.tmp"), "x"));
  ASSERT_TRUE(folder_.WriteFile(folder_.Path("b.tmp"), "x"));
  ASSERT_TRUE(plat::SetAttributesA(folder_.Path("b.tmp").c_str(), plat::kAttrReadOnly));
  ASSERT_TRUE(plat::MakeDirectoryA(folder_.Path("c.tmp").c_str()));
  ASSERT_TRUE(folder_.WriteFile(folder_.Path("c.tmp\\inner.txt"), "x"));
  ASSERT_TRUE(folder_.WriteFile(folder_.Path("keep.txt"), "x"));
  DeleteMatching("*.tmp");
  EXPECT_FALSE(Exists(folder_.Path("a.tmp")));
  EXPECT_FALSE(Exists(folder_.Path("b.tmp")));
  EXPECT_FALSE(Exists(folder_.Path("c.tmp")));
  EXPECT_FALSE(Exists(folder_.Path("a.tmp.0.tmp")));
  EXPECT_TRUE(Exists(folder_.Path("keep.txt")));
  DeleteMatching("keep.txt");
  EXPECT_FALSE(Exists(folder_.Path("keep.txt")));
  DeleteMatching("nothing*");  // no match, no harm
}

// Drive letters with or without a backslash, \\server\share with or without a trailing backslash,
// and a lone backslash or slash are roots; any folder below these is not.
TEST(IsRootFolder, Cases) {
  const struct {
    const char* folder;
    bool root;
  } cases[] = {
      {"C:\\", true},          {"C:", true},
      {"C:\\a", false},        {"D:\\Setup", false},
      {"\\\\server\\share", true}, {"\\\\server\\share\\", true},
      {"\\\\server\\share\\dir", false}, {"\\", true},
      {"/", true},             {"/tmp/setup", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsRootFolder(c.folder), c.root) << c.folder;
}

// Each backslash, slash and colon becomes %, so "C:\" gives "C%%" and the two leading backslashes
// of a share give "%%"; an empty folder gives an empty name.
TEST(SavedPathValueName, Cases) {
  const struct {
    const char* folder;
    const char* name;
  } cases[] = {
      {"C:\\Program Files\\Tool", "C%%Program Files%Tool"},
      {"a/b:c", "a%b%c"},
      {"\\\\server\\share", "%%server%share"},
      {"", ""},
  };
  char name[kMaxPath];
  for (const auto& c : cases) {
    SavedPathValueName(c.folder, name);
    EXPECT_STREQ(name, c.name) << c.folder;
  }
}

class SavedPathTest : public GlobalStateTest {};

// The chosen folder is stored in the current user's registry under kSavedPathKey, in a value named
// after g_run.defaultPath, so the test computes that name itself to check and delete it.
TEST_F(SavedPathTest, RoundTripThroughTheRegistry) {
  const char* defaultFolder = "C:\\Kestro test\\Round trip";
  char valueName[kMaxPath];
  SavedPathValueName(defaultFolder, valueName);
  snprintf(g_run.defaultPath, sizeof(g_run.defaultPath), "%s", defaultFolder);

  // Without SavePath nothing is written or read.
  SaveChosenPath("D:\\First");
  char folder[kMaxPath];
  snprintf(folder, sizeof(folder), "%s", defaultFolder);
  LoadSavedPath(folder);
  EXPECT_STREQ(folder, defaultFolder);
  char stored[kMaxPath];
  EXPECT_FALSE(plat::RegistryReadString(plat::RegistryRoot::kCurrentUser, kSavedPathKey,
                                        valueName, stored, sizeof(stored)));

  // With savePath set, loading before any save keeps the default, and of two saves the later one
  // wins.
  g_run.savePath = true;
  LoadSavedPath(folder);
  EXPECT_STREQ(folder, defaultFolder);  // nothing remembered yet
  SaveChosenPath("D:\\First");
  SaveChosenPath("D:\\Second");
  LoadSavedPath(folder);
  EXPECT_STREQ(folder, "D:\\Second");

  // No default folder: nothing to remember it by.
  g_run.defaultPath[0] = 0;
  SaveChosenPath("D:\\Third");
  snprintf(folder, sizeof(folder), "%s", defaultFolder);
  LoadSavedPath(folder);
  EXPECT_STREQ(folder, "D:\\Second");
  // The delete both cleans up and proves the value existed.
  EXPECT_TRUE(plat::RegistryDeleteValue(plat::RegistryRoot::kCurrentUser, kSavedPathKey,
                                        valueName));
}

}  // namespace
