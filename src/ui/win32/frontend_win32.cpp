/*
 * Routes the front end's log, progress and question calls to the Win32 start dialog. Its window is
 * read from g_run.startDialogWindow on every call, so nothing here holds a window of its own. Log
 * and progress calls are dropped while that window is null. Question dialogs and message boxes are
 * given it as their owner, which is null when no start dialog exists.
 */
#include "ui/win32/frontend_win32.h"

#include <windows.h>
#include <commctrl.h>

#include "report/run_state.h"
#include "res/dialog_ids.h"
#include "shell/run_sequence.h"
#include "ui/win32/log_window.h"
#include "ui/win32/prompt_dialogs.h"

namespace {

HWND StartDialog() { return static_cast<HWND>(g_run.startDialogWindow); }

}  // namespace

void Win32Frontend::AppendLogLine(bool isError, const char* text) {
  HWND dialog = StartDialog();
  if (dialog == nullptr) return;
  // The log goes into the same text control that the start dialog's panel covers.
  AppendLogToControl(GetDlgItem(dialog, IDC_START_TEXT), !g_run.panelUsedForLog, isError, text);
}

void Win32Frontend::SetProgress(unsigned percent) {
  HWND dialog = StartDialog();
  // PBM_SETPOS moves the bar to percent within the bar's range.
  if (dialog != nullptr) SendDlgItemMessageA(dialog, IDC_START_PROGRESS, PBM_SETPOS, percent, 0);
}

// Waiting for Close after a fatal error sleeps until something happens
// instead of spinning.
void Win32Frontend::PumpMessages() { PumpOneMessage(g_run.fatalStop != 0); }

bool Win32Frontend::AskRetryWrite(const char* text, const char* caption) {
  return MessageBoxA(StartDialog(), text, caption, MB_ICONEXCLAMATION | MB_RETRYCANCEL) == IDRETRY;
}

int Win32Frontend::AskPasswordDialog(const char* name, char* out, int outSize) {
  return ShowPasswordDialog(StartDialog(), name, out, outSize);
}

bool Win32Frontend::AskNextVolumeDialog(char* name) { return ShowNextVolumeDialog(StartDialog(), name); }

ReplaceAnswer Win32Frontend::AskReplaceDialog(const char* name, uint32_t newSize,
                                              uint32_t newDosTime) {
  return ShowReplaceDialog(StartDialog(), name, newSize, newDosTime);
}

bool Win32Frontend::AskRenameDialog(char* name) { return ShowRenameDialog(StartDialog(), name); }

// The :: prefix calls the global FatalStop; without it the member would call itself.
void Win32Frontend::FatalStop() { ::FatalStop(); }
