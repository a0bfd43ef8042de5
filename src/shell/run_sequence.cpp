/*
 * Runs the installer from command line to exit code. RunSequenceWith parses the command line,
 * records silent mode and the module name, loads messages and opens the start dialog. The run
 * itself happens in that dialog's handlers OnStartDialogInit, OnInstall and OnCancel, which read
 * the script from the archive comment and interpret it stage by stage. After the dialog ends come
 * the exit stage, resource release, secret wiping and freeing of the script. The handlers and
 * FatalStop share state through g_run: silentMode, abortState, messageCount, extracting and
 * finishedWithErrors decide what each step does.
 */
#include "shell/run_sequence.h"

#include <cstring>

#include "archive/archive_file.h"
#include "crypt/key_source.h"
#include "crypt/secrets.h"
#include "extract/comment.h"
#include "extract/extractor.h"
#include "extract/settings.h"
#include "platform/platform.h"
#include "report/errors.h"
#include "report/log.h"
#include "report/prompts.h"
#include "report/run_state.h"
#include "report/texts.h"
#include "res/dialog_ids.h"
#include "res/string_ids.h"
#include "shell/actions.h"
#include "shell/command_line.h"
#include "shell/script.h"
#include "ui/messages.h"
#include "util/charset.h"
#include "util/crc32.h"
#include "util/fs.h"
#include "util/memory.h"
#include "util/text_format.h"

namespace {

// A null script, as when none was read, makes the stage do nothing.
void RunStage(DialogWindow window, int stage) { RunScriptStage(window, g_run.scriptText, stage); }

// " <150> <151> ... <155>": the text shown when the script brings none.
void BuildDefaultText(char* out, size_t size) {
  out[0] = '\0';
  size_t used = 0;
  for (uint32_t id = kMsgDefaultText1; id <= kMsgDefaultText6; ++id) {
    used += static_cast<size_t>(FormatText(out + used, size - used, " %s", LoadText(id)));
    // Stops once fewer than two bytes are left, so a full buffer ends the loop before all six
    // texts are added.
    if (used + 1 >= size) break;
  }
}

// The box that ends a run with messages: what went wrong most, by exit code.
uint32_t SummaryTextId() {
  switch (g_errors.exitCode) {
    case kExitCreate:
      return kMsgFilesNotCreated;
    case kExitCrc:
      return kMsgFilesCorrupt;
    default:
      return kMsgErrorsEncountered;
  }
}

}  // namespace

int32_t RunSequenceWith(const char* commandLine, const char* module) {
  DialogPort& dialogs = CurrentDialogs();
  InitLeadByteTable();
  CommandLineInfo parsed;
  ParseCommandLine(commandLine, &parsed);
  FormatText(g_run.passThroughArgs, kMaxPath, "%s", parsed.passThroughArgs);
  // Recorded separately so that a script's TempMode line asks no question when silence came from
  // the command line.
  if (parsed.silent) {
    g_run.silentMode = 1;
    g_run.silentFromCommandLine = true;
  }
  FormatText(g_run.moduleFileName, kMaxPath, "%s", module);
  // Programs started later (Setup, Presetup) find the installer through it.
  plat::SetEnvVar("sfxname", g_run.moduleFileName);

  LoadMessages(g_run.moduleFileName);

  dialogs.RunStartDialog();
  // Cleared once the dialog has ended so that a later FatalStop touches no window.
  g_run.startDialogWindow = nullptr;

  // The exit stage runs only for a run that was neither aborted nor ended with logged messages; it
  // gets no window.
  if (g_run.abortState == kAbortNone && g_run.messageCount == 0) RunStage(nullptr, StageAtExit);
  dialogs.ReleaseResources();
  FreeMessages();
  if (g_run.tempMode) RemoveTempFolder();
  WipeAllSecrets();
  if (g_run.scriptLength > 0) FreeMemory(g_run.scriptText);
  g_run.scriptText = nullptr;
  g_run.scriptLength = 0;

  // An abort that recorded no other code ends as user break; a code already recorded is kept.
  if (g_errors.exitCode == kExitSuccess && g_run.abortState != kAbortNone) {
    SetExitCode(kExitUserBreak);
  }
  g_run.abortState = kAbortClosing;
  return g_errors.exitCode;
}

void RunSequence() {
  char module[kMaxPath];
  if (plat::ModuleFileName(module, kMaxPath) == 0) module[0] = '\0';
  plat::EndProcess(static_cast<uint32_t>(RunSequenceWith(plat::CommandLine(), module)));
}

void ReadScript(const char* module, char** text, int32_t* length) {
  *text = nullptr;
  *length = 0;
  ResetErrors();
  InitCrcTables();
  ArchiveFile archive;
  // An unrecognised module logs message 120 here and has no comment.
  if (!archive.OpenArchive(module, nullptr)) return;
  GrowArray<uint8_t> comment;
  if (ReadArchiveComment(archive, &comment)) {
    // One extra byte holds the terminator that the script readers rely on.
    size_t n = comment.Count();
    *length = static_cast<int32_t>(n);
    // Without memory for the copy the script stays absent: every stage run
    // then does nothing, which is the safest thing a starved installer can do.
    char* copy = static_cast<char*>(plat::HeapAllocate(n + 1));
    if (copy != nullptr) {
      memcpy(copy, comment.Data(), n);
      copy[n] = '\0';
      *text = copy;
    }
  }
  archive.Close();
}

void ExtractAll(const char* module) {
  ResetErrors();
  InitCrcTables();
  ExtractionSettings settings;
  settings.command = 'X';
  // All files of the module's own archive are extracted, with security restored.
  settings.fileMasks.Add("*");
  settings.archiveNames.Add(module);
  settings.restoreSecurity = true;
  Extractor extractor;
  RunExtraction(extractor, settings);
}

// Order matters: the first pass (TempMode, SavePath, Silent) runs before anything is shown, the
// start-dialog stage then sets text, title and path, the license dialog runs its own stage, and
// the after-license stage follows. Example: a script with TempMode and no Silent leaves silentMode
// 2 after the first pass, so the dialog shows and Install presses itself.
void OnStartDialogInit(DialogWindow window) {
  DialogPort& dialogs = CurrentDialogs();
  g_run.startDialogWindow = window;
  g_run.panelUsedForLog = false;
  ReadScript(g_run.moduleFileName, &g_run.scriptText, &g_run.scriptLength);
  if (g_run.scriptLength > 0) RunStage(window, StageFirstPass);

  // A message logged while the archive was opened has made the text area the
  // log: the default text must not cover it.
  if (!g_run.panelUsedForLog) {
    char text[8 * 256];
    BuildDefaultText(text, sizeof(text));
    // Any silent mode shows no default text.
    if (g_run.silentMode == 0) dialogs.ShowPanelText(window, text);
  }

  if (g_run.scriptLength > 0) {
    RunStage(window, StageStartDialog);
    if (g_run.introText != nullptr && g_run.silentMode == 0) {
      dialogs.ShowPanelText(window, g_run.introText);
      FreeMemory(g_run.introText);
      g_run.introText = nullptr;
    }
    // Mode 1 skips the license dialog; a declined license requests an abort, so RunSequenceWith
    // skips the exit stage and records user break.
    if (g_run.silentMode != 1 && dialogs.RunLicenseDialog(window) == 0) {
      g_run.abortState = kAbortRequested;
      dialogs.EndDialog(window, 1);
      return;
    }
    RunStage(window, StageAfterLicense);
  }

  // Mode 2 keeps the destination fixed; temp mode also locks Browse, since the destination becomes
  // the generated temp folder.
  if (g_run.silentMode == 2) dialogs.EnableControl(window, IDC_START_DESTINATION, false);
  if (g_run.tempMode) {
    dialogs.EnableControl(window, IDC_START_BROWSE, false);
    dialogs.EnableControl(window, IDC_START_DESTINATION, false);
  }
  // Silent: the whole installation runs here, before the dialog is shown.
  // Automatic: the dialog shows first, then Install presses itself.
  if (g_run.silentMode != 0 && g_run.abortState == kAbortNone) {
    // Mode 1 sends Install at once; any other nonzero mode, including digits 3 to 9 from a Silent
    // line, posts it.
    dialogs.PressInstall(window, g_run.silentMode == 1);
  }
}

void OnInstall(DialogWindow window) {
  DialogPort& dialogs = CurrentDialogs();
  char destination[kMaxPath];
  dialogs.GetControlText(window, IDC_START_DESTINATION, destination, kMaxPath);

  // The button reads "Close".
  if (g_run.finishedWithErrors) {
    // After FatalStop, fatalStop makes Close set kAbortClosing, which ends FatalStop's message
    // loop.
    if (g_run.fatalStop) g_run.abortState = kAbortClosing;
    dialogs.EndDialog(window, 1);
    return;
  }
  // The panel is cleared for the log only before the first message, so logged text is never wiped.
  if (g_run.messageCount == 0) dialogs.ClearPanelForLog(window);

  MakeFolders(destination, nullptr, false);
  // Extraction writes into the current folder, so an inaccessible destination ends the dialog with
  // 0 and a warning before any stage runs.
  if (!plat::SetCurrentFolderA(destination)) {
    char text[kMaxPath + 256];
    FormatText(text, sizeof(text), "\"%s\"\n%s", destination, LoadText(kMsgFolderNotAccessible));
    dialogs.ShowError(window, text, LoadText(kMsgError));
    SetExitCode(kExitWarning);
    ++g_run.messageCount;
    dialogs.EndDialog(window, 0);
    return;
  }
  SaveChosenPath(destination);

  // extracting tells OnCancel that a press is an abort request rather than a close.
  g_run.extracting = 1;
  dialogs.EnableControl(window, IDC_START_BROWSE, false);
  dialogs.EnableControl(window, IDC_START_DESTINATION, false);
  dialogs.EnableControl(window, IDC_BUTTON_OK, false);
  // Stage order: Presetup programs, Delete lines, extraction, then Shortcut lines.
  RunStage(window, StagePresetup);
  RunStage(window, StageBeforeExtraction);
  ExtractAll(g_run.moduleFileName);
  RunStage(window, StageAfterExtraction);
  dialogs.EnableControl(window, IDC_BUTTON_OK, true);
  g_run.extracting = 0;

  // With messages the dialog stays open with Close so the log can be read; the next press takes
  // the finishedWithErrors branch above.
  if (g_run.messageCount > 0) {
    g_run.finishedWithErrors = 1;
    dialogs.SetControlText(window, IDC_BUTTON_OK, LoadText(kMsgClose));
    dialogs.ShowError(window, LoadText(SummaryTextId()), LoadText(kMsgError));
  } else {
    dialogs.EndDialog(window, 1);
  }
}

// Cancel during extraction only requests an abort when there is a log to read; otherwise it closes
// the dialog with 0.
void OnCancel(DialogWindow window) {
  if (g_run.extracting) {
    g_run.abortState = kAbortRequested;
    // The log has something to read: the dialog stays until Close.
    if (g_run.messageCount > 0) return;
  }
  g_run.abortState = kAbortClosing;
  CurrentDialogs().EndDialog(window, 0);
}

// Turns the start dialog into a log viewer: the button becomes Close, the dialog is shown, and
// messages are pumped until Close or Cancel sets kAbortClosing.
void FatalStop() {
  DialogPort& dialogs = CurrentDialogs();
  DialogWindow window = g_run.startDialogWindow;
  g_run.finishedWithErrors = 1;
  if (window != nullptr) dialogs.SetControlText(window, IDC_BUTTON_OK, LoadText(kMsgClose));
  g_run.extracting = 0;
  g_run.fatalStop = 1;
  if (window != nullptr) {
    dialogs.Show(window, true);
    // Nothing to read: Close presses itself and the loop below ends at once.
    if (g_run.scriptLength == 0 && !g_run.panelUsedForLog) dialogs.PressInstall(window, true);
    while (g_run.abortState != kAbortClosing) PumpMessages();
  }
  // Runs whether or not a window existed, so a temp folder is removed even when no dialog was
  // open.
  if (g_run.tempMode) RemoveTempFolder();
}
