// The run of the installer from the command line to the exit code, with a
// real installer (a stub with an archive appended) in a fresh folder and the
// recording dialogs playing the user.
#include "shell/run_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "platform/platform.h"
#include "recording_dialogs.h"
#include "report/errors.h"
#include "report/prompts.h"
#include "report/run_state.h"

using testarc::Block;
using testarc::Entry;

namespace {

const char kNotAccessible[] = "folder is not accessible";
const char kErrorsEncountered[] =
    "Errors encountered while performing the operation\nLook at the information window for more "
    "details";
const char kFilesCorrupt[] =
    "Some installation files are corrupt.\nPlease download a fresh copy and retry the installation";
const char kFilesNotCreated[] =
    "Some files could not be created.\nPlease close all applications, reboot Windows and restart "
    "this installation";

// The module's own bytes before the archive: anything that is not one.
const std::string kStub = std::string("MZ") + std::string(510, '\x90');

class RunSequenceTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    WipeCachedPassword();
    ASSERT_TRUE(plat::CurrentFolderA(previousFolder_, sizeof(previousFolder_)));
    // A folder of its own for every run: the last one stays current until
    // TearDown, and a current folder cannot be removed everywhere.
    dest = dir.File("dest" + std::to_string(++runs_));
  }
  void TearDown() override {
    EXPECT_TRUE(plat::SetCurrentFolderA(previousFolder_));
    FreeMemory(g_run.introText);
    FreeMemory(g_run.licenseText);
    WipeCachedPassword();
    ArchiveTest::TearDown();
  }

  // An installer: the stub, then an archive with the script as its comment
  // (none when script is empty) and the files.
  std::string Installer(const std::string& script, const std::vector<Entry>& files) {
    std::string bytes = kStub + testarc::kMarker + testarc::MainBlock();
    if (!script.empty()) bytes += Block(testarc::Comment(script));
    for (const Entry& file : files) bytes += Block(file);
    return bytes + testarc::EndBlock();
  }
  // Runs the whole sequence on the module; the destination field holds dest
  // as the start dialog would show it.
  int Run(const std::string& moduleBytes, const std::string& commandLine = "\"setup.exe\"") {
    module = dir.File("setup.exe");
    WriteWholeFile(module, moduleBytes);
    dialogs.controlTexts[101] = dest;
    return RunSequenceWith(commandLine.c_str(), module.c_str());
  }
  bool Extracted(const std::string& name) const {
    return std::filesystem::exists(std::filesystem::path(dest) / name);
  }
  // Index of the first recorded call that starts with prefix; -1 if none.
  int CallIndex(const std::string& prefix) const {
    for (size_t i = 0; i < dialogs.calls.size(); ++i)
      if (dialogs.calls[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
    return -1;
  }
  bool CalledWith(const std::string& prefix) const { return CallIndex(prefix) >= 0; }

  RecordingDialogs dialogs;
  std::string dest, module;
  std::vector<Entry> twoFiles = {testarc::File("a.txt", "alpha"), testarc::File("b.txt", "beta")};

 private:
  char previousFolder_[kMaxPath];
  int runs_ = 0;
};

TEST_F(RunSequenceTest, InteractiveRunShowsTheDialogsInOrderAndExtractsEverything) {
  EXPECT_EQ(0, Run(Installer("Title=Demo setup\r\n", twoFiles)));
  EXPECT_TRUE(Extracted("a.txt"));
  EXPECT_TRUE(Extracted("b.txt"));
  EXPECT_EQ("Demo setup", dialogs.title);
  // Stage 0 (title) before the license dialog, the default text shown, the
  // license dialog owned by the start dialog, then Install: the text area
  // becomes the log, the controls are disabled while extracting.
  int title = CallIndex("SetTitle(start,Demo setup)");
  int license = CallIndex("RunLicenseDialog(start)");
  int clear = CallIndex("ClearPanelForLog(start)");
  int end = CallIndex("EndDialog(start,1)");
  ASSERT_GE(title, 0);
  EXPECT_LT(title, license);
  EXPECT_LT(license, clear);
  EXPECT_LT(clear, end);
  EXPECT_TRUE(CalledWith("ShowPanelText(start)"));
  for (const char* call : {"EnableControl(start,102,0)", "EnableControl(start,101,0)",
                           "EnableControl(start,1,0)", "EnableControl(start,1,1)"}) {
    EXPECT_TRUE(dialogs.Called(call)) << call;
  }
  EXPECT_FALSE(CalledWith("ShowError"));
  EXPECT_EQ(0, g_run.messageCount);
  EXPECT_EQ(kAbortClosing, g_run.abortState);
  EXPECT_EQ(nullptr, g_run.startDialogWindow);
  EXPECT_EQ(nullptr, g_run.scriptText);
  ASSERT_EQ(2u, ui.lines.size());
  EXPECT_EQ("Extracting a.txt", ui.lines[0].text);
  EXPECT_TRUE(std::filesystem::equivalent(dest, std::filesystem::current_path()));
}

TEST_F(RunSequenceTest, TextAreaShowsTheDefaultTextOrTheIntroText) {
  dialogs.userAction = RecordingDialogs::UserAction::kNothing;
  EXPECT_EQ(0, Run(Installer("Title=x\r\n", twoFiles)));
  EXPECT_EQ(" <ul><li>Press <b>Install</b> button", dialogs.panelText.substr(0, 36));
  EXPECT_NE(std::string::npos, dialogs.panelText.find(" created automatically before extraction."));

  TearDown();
  SetUp();
  dialogs.calls.clear();
  EXPECT_EQ(0, Run(Installer("Text=Welcome aboard\r\n", twoFiles)));
  EXPECT_EQ("Welcome aboard", dialogs.panelText);
  EXPECT_EQ(2, std::count(dialogs.calls.begin(), dialogs.calls.end(), "ShowPanelText(start)"));
  EXPECT_EQ(nullptr, g_run.introText);
  // Nothing was pressed: no extraction, and no cancel either.
  EXPECT_FALSE(Extracted("a.txt"));
}

struct SilentCase {
  const char* name;
  std::string commandLine;
  std::string script;
  int32_t silentMode;
  bool licenseShown;
  const char* press;  // how Install was pressed
  bool destinationDisabledAtStart;
  bool textShown;
};

TEST_F(RunSequenceTest, SilentModesDecideLicenseTextAndHowInstallIsPressed) {
  const SilentCase cases[] = {
      {"interactive", "\"setup.exe\"", "Title=x\r\n", 0, true, nullptr, false, true},
      {"switch /s", "\"setup.exe\" /s", "Title=x\r\n", 1, false, "PressInstall(start,now)", false,
       false},
      {"switch -S", "setup.exe -S", "Title=x\r\n", 1, false, "PressInstall(start,now)", false,
       false},
      {"script Silent", "\"setup.exe\"", "Silent\r\n", 2, true, "PressInstall(start,posted)", true,
       false},
      {"script Silent=1", "\"setup.exe\"", "Silent=1\r\n", 1, false, "PressInstall(start,now)",
       false, false},
      {"script Silent=3", "\"setup.exe\"", "Silent=3\r\n", 3, true, "PressInstall(start,posted)",
       false, false},
  };
  for (const SilentCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    dialogs.calls.clear();
    dialogs.panelText.clear();
    dialogs.enabled.clear();
    dialogs.shown = false;
    dialogs.licenseShown = false;
    // The user of a silent run does nothing.
    dialogs.userAction = c.press != nullptr ? RecordingDialogs::UserAction::kNothing
                                            : RecordingDialogs::UserAction::kInstall;
    EXPECT_EQ(0, Run(Installer(c.script, twoFiles), c.commandLine));
    EXPECT_EQ(c.silentMode, g_run.silentMode);
    EXPECT_EQ(c.licenseShown, dialogs.licenseShown);
    if (c.press != nullptr) {
      EXPECT_TRUE(dialogs.Called(c.press));
    }
    EXPECT_EQ(c.destinationDisabledAtStart, dialogs.Called("EnableControl(start,101,0)") &&
                                                CallIndex("EnableControl(start,101,0)") <
                                                    CallIndex("PressInstall"));
    EXPECT_EQ(c.textShown, CalledWith("ShowPanelText"));
    EXPECT_TRUE(Extracted("a.txt"));
    // Silent mode 1 ends the dialog before it was ever shown.
    if (c.silentMode == 1) {
      EXPECT_FALSE(dialogs.shown);
    }
  }
}

TEST_F(RunSequenceTest, DecliningTheLicenseEndsWith255BeforeTheLaterStages) {
  dialogs.licenseAnswer = 0;
  // TempMode would put a temporary folder into the field in stage 1 and
  // press Install by itself: neither may happen.
  EXPECT_EQ(255, Run(Installer("TempMode\r\nTitle=x\r\n", twoFiles)));
  EXPECT_TRUE(dialogs.Called("EndDialog(start,1)"));
  EXPECT_FALSE(CalledWith("SetControlText(start,101"));
  EXPECT_FALSE(CalledWith("PressInstall"));
  EXPECT_FALSE(CalledWith("ClearPanelForLog"));
  EXPECT_FALSE(Extracted("a.txt"));
  EXPECT_EQ(kAbortClosing, g_run.abortState);
}

TEST_F(RunSequenceTest, CancelBeforeInstallEndsWith255) {
  dialogs.userAction = RecordingDialogs::UserAction::kCancel;
  EXPECT_EQ(255, Run(Installer("Title=x\r\n", twoFiles)));
  EXPECT_TRUE(dialogs.Called("EndDialog(start,0)"));
  EXPECT_FALSE(CalledWith("ClearPanelForLog"));
  EXPECT_FALSE(Extracted("a.txt"));
}

TEST_F(RunSequenceTest, CancelDuringExtractionStopsAtTheNextFile) {
  // The user presses Cancel while a file is reported; the file is not
  // extracted any more.
  struct Case {
    size_t atLine;
    int exitCode;  // 1: nothing at all was extracted
    bool firstExtracted;
  } cases[] = {{1, 1, false}, {2, 255, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.atLine);
    TearDown();
    SetUp();
    dialogs.calls.clear();
    ui.lines.clear();
    ui.onPump = [this, &c] {
      if (g_run.extracting && ui.lines.size() == c.atLine) OnCancel(RecordingDialogs::StartWindow());
    };
    EXPECT_EQ(c.exitCode, Run(Installer("Title=x\r\n", twoFiles)));
    EXPECT_EQ(c.firstExtracted, Extracted("a.txt"));
    EXPECT_FALSE(Extracted("b.txt"));
    EXPECT_EQ(c.atLine, ui.lines.size());
    EXPECT_TRUE(dialogs.Called("EndDialog(start,0)"));
    EXPECT_FALSE(CalledWith("ShowError"));
  }
}

struct ErrorCase {
  const char* name;
  Entry file;
  int exitCode;
  const char* summary;
};

TEST_F(RunSequenceTest, ErrorsLeaveTheCloseButtonAndASummaryByExitCode) {
  Entry badCrc = testarc::File("bad.txt", "data");
  badCrc.dataCrc = 0x12345678;
  Entry unknownMethod = testarc::File("odd.txt", "data");
  unknownMethod.method = 0x33;
  unknownMethod.version = 99;
  const ErrorCase cases[] = {
      {"CRC", badCrc, 3, kFilesCorrupt},
      {"unknown method", unknownMethod, 1, kErrorsEncountered},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    dialogs.calls.clear();
    EXPECT_EQ(c.exitCode, Run(Installer("Title=x\r\n", {c.file, twoFiles[0]})));
    EXPECT_TRUE(dialogs.Called(std::string("ShowError(start,") + c.summary + ",Error)"));
    EXPECT_EQ("Close", dialogs.controlTexts[1]);
    // The dialog stayed until the second press, on Close.
    int summary = CallIndex("ShowError");
    int end = CallIndex("EndDialog(start,1)");
    EXPECT_LT(summary, end);
    EXPECT_TRUE(g_run.finishedWithErrors);
    EXPECT_GT(g_run.messageCount, 0);
  }
}

TEST_F(RunSequenceTest, FileThatCannotBeCreatedGivesTheCreateSummary) {
  // A folder stands where the file goes.
  std::filesystem::create_directories(std::filesystem::path(dest) / "a.txt" / "inside");
  int code = Run(Installer("Overwrite=1\r\n", twoFiles));
  if (code != 9) GTEST_SKIP() << "the system let the file replace a folder";
  EXPECT_TRUE(dialogs.Called(std::string("ShowError(start,") + kFilesNotCreated + ",Error)"));
}

TEST_F(RunSequenceTest, ModuleWithoutArchiveLogsMessage120AndExitsWith1) {
  EXPECT_EQ(1, Run(kStub + std::string(4000, 'x')));
  ASSERT_FALSE(ui.lines.empty());
  EXPECT_EQ("The archive is either in unknown format or damaged", ui.lines[0].text);
  EXPECT_TRUE(ui.lines[0].isError);
  // The log already holds the message: no default text over it, no license.
  EXPECT_FALSE(CalledWith("ShowPanelText"));
  EXPECT_FALSE(CalledWith("RunLicenseDialog"));
  EXPECT_TRUE(dialogs.Called(std::string("ShowError(start,") + kErrorsEncountered + ",Error)"));
  EXPECT_EQ("Close", dialogs.controlTexts[1]);
}

TEST_F(RunSequenceTest, DestinationThatIsNotAccessibleEndsTheDialogWithCode1) {
  WriteWholeFile(dir.File("plain.bin"), "not a folder");
  std::string blocked = dir.File("plain.bin") + "/sub";
  module = dir.File("setup.exe");
  WriteWholeFile(module, Installer("Title=x\r\n", twoFiles));
  dialogs.controlTexts[101] = blocked;
  EXPECT_EQ(1, RunSequenceWith("\"setup.exe\"", module.c_str()));
  EXPECT_TRUE(dialogs.Called("ShowError(start,\"" + blocked + "\"\n" + kNotAccessible + ",Error)"));
  EXPECT_TRUE(dialogs.Called("EndDialog(start,0)"));
  EXPECT_EQ(1, g_run.messageCount);
  EXPECT_FALSE(CalledWith("EnableControl(start,1,0)"));  // no extraction began
}

TEST_F(RunSequenceTest, CommandLineTailAndModuleNameAreKeptForLaterPrograms) {
  EXPECT_EQ(0, Run(Installer("Title=x\r\n", twoFiles), "\"C:\\x\\setup.exe\" /s -q"));
  EXPECT_STREQ(" /s -q", g_run.passThroughArgs);
  EXPECT_TRUE(g_run.silentFromCommandLine);
  char name[kMaxPath];
  ASSERT_GT(plat::GetEnvVar("sfxname", name, sizeof(name)), 0u);
  EXPECT_EQ(module, name);
}

// ---- The fatal stop ---------------------------------------------------------------------

class FatalStopTest : public RunSequenceTest {};

TEST_F(FatalStopTest, NothingToReadClosesAtOnce) {
  g_run.startDialogWindow = RecordingDialogs::StartWindow();
  FatalStop();
  EXPECT_EQ("Close", dialogs.controlTexts[1]);
  EXPECT_TRUE(dialogs.Called("Show(start,1)"));
  EXPECT_TRUE(dialogs.Called("PressInstall(start,now)"));
  EXPECT_TRUE(dialogs.Called("EndDialog(start,1)"));
  EXPECT_EQ(kAbortClosing, g_run.abortState);
  EXPECT_EQ(0, ui.pumps);
  EXPECT_TRUE(g_run.fatalStop);
  EXPECT_FALSE(g_run.extracting);
}

TEST_F(FatalStopTest, WithALogItWaitsForTheUsersClose) {
  g_run.startDialogWindow = RecordingDialogs::StartWindow();
  g_run.panelUsedForLog = true;
  g_run.extracting = 1;
  ui.onPump = [this] {
    if (ui.pumps == 3) OnInstall(RecordingDialogs::StartWindow());  // the user presses Close
  };
  FatalStop();
  EXPECT_EQ(3, ui.pumps);
  EXPECT_FALSE(CalledWith("PressInstall"));
  EXPECT_TRUE(dialogs.Called("EndDialog(start,1)"));
  EXPECT_EQ(kAbortClosing, g_run.abortState);
}

TEST_F(FatalStopTest, WithoutADialogItReturnsAtOnce) {
  FatalStop();
  EXPECT_TRUE(dialogs.calls.empty());
  EXPECT_EQ(0, ui.pumps);
  EXPECT_TRUE(g_run.finishedWithErrors);
}

// A front end whose fatal stop is the run sequence's, as in the module.
class ModuleLikeFrontend : public ScriptedFrontend {
 public:
  void FatalStop() override { ::FatalStop(); }
};

TEST_F(FatalStopTest, FatalErrorDuringExtractionShowsTheLogAndEndsWithItsCode) {
  module = dir.File("setup.exe");
  WriteWholeFile(module, Installer("Title=x\r\n", twoFiles));
  std::string destination = dest;
  EXPECT_EXIT(
      {
        ModuleLikeFrontend frontend;
        int pumps = 0;
        frontend.onPump = [&] {
          // The first file report fails fatally; the waiting pump that follows
          // plays the user's Close.
          if (++pumps == 1) FatalExit(kExitWrite);
          if (g_run.fatalStop && g_run.abortState != kAbortClosing) {
            if (dialogs.controlTexts[1] != "Close" || !dialogs.Called("Show(start,1)")) {
              plat::EndProcess(99);
            }
            OnInstall(RecordingDialogs::StartWindow());
          }
        };
        dialogs.controlTexts[101] = destination;
        RunSequenceWith("\"setup.exe\"", module.c_str());
        plat::EndProcess(98);  // not reached: the fatal exit ends the process
      },
      testing::ExitedWithCode(kExitWrite), "");
}

TEST_F(FatalStopTest, RunSequenceEndsTheProcessWithTheExitCode) {
  // The test program itself is the module: it holds no archive, and the
  // user cancels the start dialog.
  EXPECT_EXIT(
      {
        dialogs.userAction = RecordingDialogs::UserAction::kCancel;
        RunSequence();
      },
      testing::ExitedWithCode(255), "");
}

}  // namespace
