/*
 * Runs scripts through RunScriptStage at chosen stages and checks which commands act in which
 * stage, both by the window calls a RecordingDialogs member logs and by the fields of the global
 * g_run. The fixture builds on GlobalStateTest and frees the intro and license texts that the Text
 * and License commands allocate before handing over to the base TearDown. Several tests assign a
 * fresh RunState to g_run between runs, since commands such as Silent read values that earlier
 * runs leave behind. The Program Files folder and remembered paths are read and written through
 * the plat registry calls.
 */
#include "shell/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "global_state.h"
#include "platform/platform.h"
#include "recording_dialogs.h"
#include "res/dialog_ids.h"
#include "shell/actions.h"
#include "temp_folder.h"
#include "util/memory.h"

namespace {

// The key whose ProgramFilesDir value the Path command builds relative folders on.
constexpr const char* kVersionKey = "Software\\Microsoft\\Windows\\CurrentVersion";

class ScriptTest : public GlobalStateTest {
 protected:
  // Text and License leave heap texts in g_run; they are freed here before the base TearDown runs.
  void TearDown() override {
    FreeMemory(g_run.introText);
    FreeMemory(g_run.licenseText);
    GlobalStateTest::TearDown();
  }
  // The start window is the default, so recorded calls name "start" unless a test passes the
  // license window.
  void Run(const char* script, int stage, DialogWindow window = RecordingDialogs::StartWindow()) {
    RunScriptStage(window, script, stage);
  }
  RecordingDialogs dialogs;
};

// The Program Files folder the Path command builds on; a process without
// the registry value (the POSIX registry starts empty) is given one.
std::string ProgramFiles() {
  char value[kMaxPath];
  if (plat::RegistryReadString(plat::RegistryRoot::kLocalMachine, kVersionKey, "ProgramFilesDir",
                               value, sizeof(value))) {
    return value;
  }
  // EXPECT reports a failed write, but the fallback folder is still returned so the comparisons go
  // on.
  EXPECT_TRUE(plat::RegistryWriteString(plat::RegistryRoot::kLocalMachine, kVersionKey,
                                        "ProgramFilesDir", "C:\\Program Files"));
  return "C:\\Program Files";
}

std::string BelowProgramFiles(const std::string& rest) {
  std::string folder = ProgramFiles();
  // A separator is added only when missing, so "C:\Program Files" and "C:\Program Files\" both
  // give "C:\Program Files\Kestro\Tool" for "Kestro\Tool".
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder + rest;
}

TEST_F(ScriptTest, NothingWithoutScript) {
  // Neither a null script nor an empty one produces any call.
  Run(nullptr, StageStartDialog);
  Run("", StageStartDialog);
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(ScriptTest, CommandNamesMatchWithoutCaseButNotWithBlanks) {
  // Only the first three act: names match regardless of case, but " Title" and "Title " keep their
  // blanks because the reader trims nothing, and Remark is not a command.
  Run("title=lower\nTITLE=upper\ntItLe=mixed\n Title=lead\nTitle =trail\nRemark=x\n",
      StageStartDialog);
  EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"SetTitle(start,lower)", "SetTitle(start,upper)",
                                                     "SetTitle(start,mixed)"}));
}

TEST_F(ScriptTest, TitleActsInTheStartDialogStageOnly) {
  for (int stage = 0; stage <= 7; stage++) {
    dialogs.calls.clear();
    // A bare Title sets an empty title, as the second expected call shows.
    Run("Title=Setup of X\r\nTitle\r\n", stage);
    if (stage == StageStartDialog) {
      EXPECT_EQ(dialogs.calls,
                (std::vector<std::string>{"SetTitle(start,Setup of X)", "SetTitle(start,)"}));
    } else {
      EXPECT_TRUE(dialogs.calls.empty()) << "stage " << stage;
    }
  }
}

TEST_F(ScriptTest, TextsAreJoinedAndExpandedOutsideBlocks) {
  ASSERT_TRUE(plat::SetEnvVar("TAV_SCRIPT_VAR", "expanded"));
  // Trace: "one expanded" + "<br>" + block line "block %TAV_SCRIPT_VAR%\r\n" (unexpanded, trailing
  // blanks cut) + "<br>" + "three"; the bare Text takes the block below it.
  Run("Text=one %TAV_SCRIPT_VAR%\nText\n{\nblock %TAV_SCRIPT_VAR%  \n}\nText=three", StageStartDialog);
  ASSERT_NE(g_run.introText, nullptr);
  EXPECT_STREQ(g_run.introText, "one expanded<br>block %TAV_SCRIPT_VAR%\r\n<br>three");
  FreeMemory(g_run.introText);
  g_run.introText = nullptr;
  // At StageAfterLicense Text does nothing, so introText stays null.
  Run("Text=one", StageAfterLicense);
  EXPECT_EQ(g_run.introText, nullptr);
}

TEST_F(ScriptTest, LinesOfATextBlockAreReadAsCommandsToo) {
  // Block lines are also read as commands, so the Title inside the block sets the title besides
  // ending up in the text.
  Run("Text\n{\nWelcome\nTitle=From the block\n}\nTitle=After", StageStartDialog);
  EXPECT_STREQ(g_run.introText, "Welcome\r\nTitle=From the block\r\n");
  EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"SetTitle(start,From the block)",
                                                     "SetTitle(start,After)"}));
}

struct SilentCase {
  const char* script;
  int32_t before;
  int32_t after;
};

TEST_F(ScriptTest, Silent) {
  // A bare Silent or one whose value is not a number gives 2; a later command overrides an earlier
  // one; a starting value of 1 is never changed.
  const SilentCase cases[] = {
      {"Silent", 0, 2},        {"Silent=1", 0, 1},  {"Silent=3", 0, 3},
      {"Silent=0", 2, 0},      {"Silent=x", 0, 2},  {"Silent=", 0, 2},
      {"Silent=2\nSilent=0", 0, 0},  // the last one counts
      {"Silent=0", 1, 1},      {"Silent", 1, 1},    // silent from the command line stays
      {"Silent=1\nSilent=0", 0, 1},  // once 1, later ones are ignored
  };
  for (const SilentCase& c : cases) {
    for (int stage : {StageFirstPass, StageAtExit, StageBeforeExtraction}) {
      // Each case and stage starts from the case's own starting value, since Silent reads what is
      // already there.
      g_run.silentMode = c.before;
      Run(c.script, stage);
      EXPECT_EQ(g_run.silentMode, c.after) << c.script << " stage " << stage;
    }
  }
}

struct OverwriteCase {
  const char* script;
  int32_t overwriteAll, skipExisting;
};

TEST_F(ScriptTest, Overwrite) {
  // A bare Overwrite or 1 sets overwriteAll, 2 sets skipExisting, 0 clears both, and any other
  // value leaves the 5 and 6 set below untouched.
  const OverwriteCase cases[] = {
      {"Overwrite", 1, 0},    {"Overwrite=1", 1, 0},  {"Overwrite=0", 0, 0},
      {"Overwrite=2", 0, 1},  {"Overwrite=7", 5, 6},  // no change
      {"Overwrite=2\nOverwrite=1", 1, 0},
  };
  for (const OverwriteCase& c : cases) {
    for (int stage : {StageStartDialog, StageAfterExtraction}) {
      g_run.overwriteAll = 5;
      g_run.skipExisting = 6;
      Run(c.script, stage);
      EXPECT_EQ(g_run.overwriteAll, c.overwriteAll) << c.script;
      EXPECT_EQ(g_run.skipExisting, c.skipExisting) << c.script;
    }
  }
}

TEST_F(ScriptTest, TempModeFirstPassMakesTheRunAutomatic) {
  // In the first pass TempMode turns the run silent with mode 2; the second run shows that a
  // silent mode of 1 already set is kept.
  Run("TempMode=Extract now?", StageFirstPass);
  EXPECT_TRUE(g_run.tempMode);
  EXPECT_EQ(g_run.silentMode, 2);
  EXPECT_TRUE(dialogs.calls.empty());  // no question before the dialog
  // A fresh RunState keeps the first run's fields from affecting the second.
  g_run = RunState{};
  g_run.silentMode = 1;
  Run("TempMode", StageFirstPass);
  EXPECT_EQ(g_run.silentMode, 1);
  EXPECT_TRUE(g_run.tempMode);
}

struct QuestionCase {
  const char* script;
  const char* question;  // null: none asked
  const char* title;
};

TEST_F(ScriptTest, TempModeQuestion) {
  const QuestionCase cases[] = {
      {"TempMode", nullptr, nullptr},
      {"TempMode=", nullptr, nullptr},
      {"TempMode=Install now?\\nIt takes a minute,My setup", "Install now?\nIt takes a minute",
       "My setup"},
      {"TempMode=Install now?@My setup", "Install now?", "My setup"},
      {"TempMode=Go\\\\on@a@b", "Go\\on", "a@b"},
      // With a comma the at sign is no separator.
      {"TempMode=Now, really?@Title", "Now", "really?@Title"},
      {"TempMode=Just a question", "Just a question", ""},
      {"TempMode=\"Yes, or no?\",Title\\n", "Yes, or no?", "Title\\n"},
  };
  char expectedFolder[kMaxPath];
  for (const QuestionCase& c : cases) {
    dialogs.calls.clear();
    // Gives the folder name that the TempMode command is expected to write into the destination
    // control at this stage.
    NewTempFolderName(expectedFolder);
    Run(c.script, StageAfterLicense);
    std::vector<std::string> expected = {"SetControlText(start," +
                                         std::to_string(IDC_START_DESTINATION) + "," +
                                         expectedFolder + ")"};
    if (c.question != nullptr) {
      expected.push_back(std::string("AskYesNo(start,") + c.question + "," + c.title + ")");
    }
    EXPECT_EQ(dialogs.calls, expected) << c.script;
    // An answer of yes, the default, neither marks the run declined nor requests an abort.
    EXPECT_FALSE(g_run.tempModeDeclined);
    EXPECT_EQ(g_run.abortState, 0);
  }
}

TEST_F(ScriptTest, TempModeQuestionDeclinedOrSkipped) {
  // Declining marks the run declined, requests an abort and closes the start dialog with result 1,
  // which is the third call after the folder and the question.
  dialogs.yesNoAnswer = false;
  Run("TempMode=Go?", StageAfterLicense);
  EXPECT_TRUE(g_run.tempModeDeclined);
  EXPECT_EQ(g_run.abortState, kAbortRequested);
  ASSERT_EQ(dialogs.calls.size(), 3u);
  EXPECT_EQ(dialogs.calls[2], "EndDialog(start,1)");

  g_run = RunState{};
  dialogs.calls.clear();
  // When the run is silent from the command line no question is asked, so only the folder call is
  // logged.
  g_run.silentFromCommandLine = true;
  Run("TempMode=Go?", StageAfterLicense);
  EXPECT_EQ(dialogs.calls.size(), 1u);  // the folder only
  EXPECT_FALSE(g_run.tempModeDeclined);
}

TEST_F(ScriptTest, LicenseTitleAndText) {
  // At the license stage the value becomes the license window title and the block becomes
  // licenseText; the blank-only line becomes an empty CRLF line, and Title is ignored here.
  Run("License=Terms of use\n{\nYou may.\n  \nYou may not.\n}\nTitle=x", StageLicenseDialog,
      RecordingDialogs::LicenseWindow());
  EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"SetTitle(license,Terms of use)"}));
  EXPECT_STREQ(g_run.licenseText, "You may.\r\n\r\nYou may not.\r\n");
  dialogs.calls.clear();
  // A bare License sets no title but still replaces the text.
  Run("License\n{\nOther\n}", StageLicenseDialog, RecordingDialogs::LicenseWindow());
  EXPECT_TRUE(dialogs.calls.empty());
  EXPECT_STREQ(g_run.licenseText, "Other\r\n");
  // At StageAfterLicense License is ignored and the earlier text stays.
  Run("License=Ignored\n{\nOther\n}", StageAfterLicense);
  EXPECT_STREQ(g_run.licenseText, "Other\r\n");
}

struct PathCase {
  const char* script;
  std::string folder;
};

TEST_F(ScriptTest, PathForms) {
  // Drive or root paths are kept, a leading ".\" is dropped, surrounding quotes are removed, an
  // opening quote without a partner is dropped, a quote inside the path is kept, other relative
  // names go below Program Files, and an empty value gives Program Files itself.
  const PathCase cases[] = {
      {"Path=C:\\Apps\\Tool", "C:\\Apps\\Tool"},
      {"Path=\\Apps\\Tool", "\\Apps\\Tool"},
      {"Path=.\\Tool", "Tool"},
      {"Path=\"C:\\My Apps\\Tool\"", "C:\\My Apps\\Tool"},
      {"Path=\"C:\\My Apps\\Tool", "C:\\My Apps\\Tool"},
      {"Path=C:\\a\"b", "C:\\a\"b"},
      {"Path=Kestro\\Tool", BelowProgramFiles("Kestro\\Tool")},
      {"Path=\"Kestro Tool\"", BelowProgramFiles("Kestro Tool")},
      {"Path=", BelowProgramFiles("")},
      {"Path", BelowProgramFiles("")},
  };
  for (const PathCase& c : cases) {
    dialogs.calls.clear();
    Run(c.script, StageStartDialog);
    EXPECT_EQ(g_run.defaultPath, c.folder) << c.script;
    // Each resulting folder is written into the destination control and offered as a choice.
    EXPECT_EQ(dialogs.calls,
              (std::vector<std::string>{
                  "SetControlText(start," + std::to_string(IDC_START_DESTINATION) + "," + c.folder +
                      ")",
                  "AddDestinationChoice(start," + c.folder + ")"}))
        << c.script;
  }
}

#ifndef _WIN32
// The real registry of a Windows system always has the value; here it can
// be taken away.
TEST_F(ScriptTest, PathStaysRelativeWithoutProgramFilesInTheRegistry) {
  // Keeps the current value so it can be written back after it is deleted below.
  const std::string saved = ProgramFiles();
  ASSERT_TRUE(plat::RegistryDeleteValue(plat::RegistryRoot::kLocalMachine, kVersionKey,
                                        "ProgramFilesDir"));
  // With no ProgramFilesDir value the relative path is used unchanged.
  Run("Path=Kestro\\Tool", StageStartDialog);
  EXPECT_STREQ(g_run.defaultPath, "Kestro\\Tool");
  ASSERT_TRUE(plat::RegistryWriteString(plat::RegistryRoot::kLocalMachine, kVersionKey,
                                        "ProgramFilesDir", saved.c_str()));
}
#endif

TEST_F(ScriptTest, SavePathRemembersTheChosenFolderPerDefault) {
  const char* script = "SavePath\nPath=C:\\Kestro test\\Saved path";
  // SavePath acts in the first pass; the Path command is read in the later start dialog stage.
  Run(script, StageFirstPass);
  EXPECT_TRUE(g_run.savePath);
  Run(script, StageStartDialog);
  EXPECT_STREQ(g_run.defaultPath, "C:\\Kestro test\\Saved path");
  // Stores D:\Chosen under a value named after the default path, to be found by the next run.
  SaveChosenPath("D:\\Chosen");

  g_run = RunState{};
  dialogs.calls.clear();
  Run(script, StageFirstPass);
  Run(script, StageStartDialog);
  // With SavePath the default path stays the scripted one, while the control shows the remembered
  // folder and both folders are offered as choices.
  EXPECT_STREQ(g_run.defaultPath, "C:\\Kestro test\\Saved path");
  EXPECT_EQ(dialogs.calls,
            (std::vector<std::string>{
                "SetControlText(start," + std::to_string(IDC_START_DESTINATION) + ",D:\\Chosen)",
                "AddDestinationChoice(start,C:\\Kestro test\\Saved path)",
                "AddDestinationChoice(start,D:\\Chosen)"}));

  // Without SavePath the remembered folder is neither read nor written.
  g_run = RunState{};
  dialogs.calls.clear();
  Run("Path=C:\\Kestro test\\Saved path", StageStartDialog);
  // Without SavePath only the control text and one choice are logged.
  EXPECT_EQ(dialogs.calls.size(), 2u);
  // This call must not overwrite the stored folder; reading it back below still gives D:\Chosen.
  SaveChosenPath("E:\\Other");
  char name[kMaxPath], stored[kMaxPath];
  // The value name is derived from the default path, so it is computed the same way the earlier
  // save did.
  SavedPathValueName("C:\\Kestro test\\Saved path", name);
  ASSERT_TRUE(plat::RegistryReadString(plat::RegistryRoot::kCurrentUser, kSavedPathKey, name,
                                       stored, sizeof(stored)));
  EXPECT_STREQ(stored, "D:\\Chosen");
  // Removes the stored value so later runs start without a remembered folder.
  EXPECT_TRUE(plat::RegistryDeleteValue(plat::RegistryRoot::kCurrentUser, kSavedPathKey, name));
}

TEST_F(ScriptTest, DeleteActsBeforeExtractionInTheCurrentFolder) {
  TempFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(folder.WriteFile(folder.Path("old.log"), "x"));
  ASSERT_TRUE(folder.WriteFile(folder.Path("keep.txt"), "x"));
  char previous[kMaxPath];
  ASSERT_TRUE(plat::CurrentFolderA(previous, sizeof(previous)));
  // Delete patterns are matched in the current folder, so it is switched to the temporary one and
  // set back at the end.
  ASSERT_TRUE(plat::SetCurrentFolderA(folder.path().c_str()));
  // At the start dialog stage nothing is deleted; at StageBeforeExtraction only files matching the
  // pattern go.
  Run("Delete=*.log", StageStartDialog);
  EXPECT_NE(plat::GetAttributesA(folder.Path("old.log").c_str()), plat::kInvalidAttributes);
  Run("Delete=*.log", StageBeforeExtraction);
  EXPECT_EQ(plat::GetAttributesA(folder.Path("old.log").c_str()), plat::kInvalidAttributes);
  EXPECT_NE(plat::GetAttributesA(folder.Path("keep.txt").c_str()), plat::kInvalidAttributes);
  ASSERT_TRUE(plat::SetCurrentFolderA(previous));
}

TEST_F(ScriptTest, ExtSignAndUnknownCommandsDoNothing) {
  for (int stage = 0; stage <= 7; stage++) {
    // The name ";Title" does not match Title, so no title is set; ExtSign and unknown names do
    // nothing at any stage.
    Run("ExtSign=abc\nUnknown=1\n;Title=x", stage);
  }
  EXPECT_TRUE(dialogs.calls.empty());
  EXPECT_EQ(g_run.introText, nullptr);
}

}  // namespace
