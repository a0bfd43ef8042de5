// The installer's dialogs as the run sequence and the script see them.
//
// The logic of the run (which stage runs when, what Install does, what a
// script command changes) is portable; the last step, touching a window, goes
// through this interface. The module implements it on its Win32 dialogs, the
// tests record every call and play the user.
//
// A window is an opaque handle of one open dialog (the start dialog or the
// license dialog); null means "no window", and every call then does nothing
// (or answers false / No).
#pragma once

#include "util/types.h"

using DialogWindow = void*;

class DialogPort {
 public:
  virtual ~DialogPort() = default;

  // Opens the start dialog modally and returns when it has ended. Its
  // handler calls OnStartDialogInit, OnInstall and OnCancel (run_sequence.h).
  virtual void RunStartDialog() = 0;
  // Opens the license dialog modally over owner; its initialisation runs the
  // license stage of the script, shows licenseText when there is one and
  // accepts at once when there is none. 1 Accept, 0 Decline.
  virtual int RunLicenseDialog(DialogWindow owner) = 0;
  // Ends the dialog with a result; during an Install the end takes effect
  // when the Install handler returns.
  virtual void EndDialog(DialogWindow window, int result) = 0;

  // The window's caption.
  virtual void SetTitle(DialogWindow window, const char* text) = 0;
  // Text of a control (ids in res/dialog_ids.h); GetControlText fills at most
  // size - 1 characters and always terminates.
  virtual void SetControlText(DialogWindow window, int control, const char* text) = 0;
  virtual void GetControlText(DialogWindow window, int control, char* out, int size) = 0;
  virtual void EnableControl(DialogWindow window, int control, bool enable) = 0;
  // Adds an entry to the destination field's drop-down list.
  virtual void AddDestinationChoice(DialogWindow window, const char* text) = 0;

  // The start dialog's text area: show a text (the intro or the default
  // text), or empty it and give it the focus before it becomes the log.
  virtual void ShowPanelText(DialogWindow window, const char* text) = 0;
  virtual void ClearPanelForLog(DialogWindow window) = 0;

  // Presses Install: now (sent, handled before the call returns) or after
  // the dialog has shown (posted).
  virtual void PressInstall(DialogWindow window, bool now) = 0;
  virtual bool IsShown(DialogWindow window) = 0;
  virtual void Show(DialogWindow window, bool show) = 0;

  // Message boxes owned by window (or by nothing). AskYesNo: a question
  // with Yes and No, true for Yes. ShowError: exclamation icon, OK.
  virtual bool AskYesNo(DialogWindow owner, const char* question, const char* title) = 0;
  virtual void ShowError(DialogWindow owner, const char* text, const char* caption) = 0;

  // After the start dialog has closed and the exit stage has run: releases
  // what the dialogs held for the whole run (libraries, icon, bitmap).
  virtual void ReleaseResources() {}
};

// The dialogs in use; until a program installs its own, none: every call
// does nothing, RunStartDialog returns at once, questions are answered No,
// the license is accepted.
DialogPort& CurrentDialogs();
void InstallDialogs(DialogPort* dialogs);
