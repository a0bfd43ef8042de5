/*
 * Implements the Win32 start and license dialogs and the DialogPort calls that drive them. Each
 * dialog procedure makes its TextPanel on WM_INITDIALOG and frees it on WM_DESTROY. The start
 * dialog also stores its window in g_run.startDialogWindow. Most port methods cast the opaque
 * DialogWindow back to an HWND and do nothing for a null window, so they can be called before the
 * dialog exists or after it has closed. Text shown in the start dialog goes through g_startPanel;
 * ClearPanelForLog removes that panel so the plain control can hold the log.
 */
#include "ui/win32/dialogs.h"

#include <richedit.h>

#include "report/run_state.h"
#include "report/texts.h"
#include "res/dialog_ids.h"
#include "res/string_ids.h"
#include "shell/run_sequence.h"
#include "shell/script.h"
#include "textpanel/win32/text_panel.h"
#include "ui/win32/localize.h"
#include "ui/win32/module_ui.h"
#include "util/memory.h"
#include "util/types.h"

namespace {

// Passed to EM_EXLIMITTEXT as the license control's text limit.
constexpr LPARAM kLicenseTextLimit = 0x10000;

// One text panel per dialog, made when the dialog opens and freed when it
// closes.
TextPanel g_startPanel;
TextPanel g_licensePanel;

// The port's DialogWindow is cast back to the HWND it wraps.
HWND Window(DialogWindow window) { return static_cast<HWND>(window); }

// When the module has no bitmap, the control keeps the image from its template.
void SetBitmap(HWND dialog, int control) {
  if (g_moduleUi.bitmap == nullptr) return;
  SendDlgItemMessageA(dialog, control, STM_SETIMAGE, IMAGE_BITMAP,
                      reinterpret_cast<LPARAM>(g_moduleUi.bitmap));
}

void InitStartDialog(HWND dialog) {
  // The window is stored in g_run before the rest of the setup, so code that reaches the dialog
  // through g_run during initialization finds it.
  g_run.startDialogWindow = dialog;
  InitTextPanel(&g_startPanel);
  if (g_moduleUi.icon != nullptr) {
    SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(g_moduleUi.icon));
  }
  SetBitmap(dialog, IDC_START_BITMAP);
  ReplaceTextArea(dialog);
  char folder[kMaxPath];
  // GetCurrentDirectoryA returns 0 on failure, or the size it needs when kMaxPath is too small,
  // and in both cases the buffer is not filled; both cases show an empty destination.
  DWORD length = GetCurrentDirectoryA(kMaxPath, folder);
  if (length == 0 || length >= kMaxPath) folder[0] = '\0';
  SetDlgItemTextA(dialog, IDC_START_DESTINATION, folder);
  EnableAutoComplete(GetDlgItem(dialog, IDC_START_DESTINATION));
  OnStartDialogInit(dialog);
  // After a fatal stop the OK button shows the Close text, but its WM_COMMAND still goes to
  // OnInstall.
  if (g_run.fatalStop) SetDlgItemTextA(dialog, IDC_BUTTON_OK, LoadText(kMsgClose));
}

}  // namespace

INT_PTR CALLBACK StartDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  // The hook runs for every message, with the template's name, before the switch handles it.
  DialogHook(window, message, "STARTDLG");
  switch (message) {
    case WM_INITDIALOG:
      InitStartDialog(window);
      return TRUE;
    case WM_DESTROY:
      FreeTextPanel(&g_startPanel);
      // FALSE lets the dialog manager's default handling of WM_DESTROY go on.
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_BUTTON_OK:
          OnInstall(window);
          return TRUE;
        case IDC_BUTTON_CANCEL:
          OnCancel(window);
          return TRUE;
        case IDC_START_BROWSE: {
          char folder[kMaxPath];
          if (BrowseForFolder(window, LoadText(kMsgSelectFolder), folder)) {
            SetDlgItemTextA(window, IDC_START_DESTINATION, folder);
          }
          return TRUE;
        }
      }
      return FALSE;
  }
  return FALSE;
}

INT_PTR CALLBACK LicenseDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  DialogHook(window, message, "LICENSEDLG");
  switch (message) {
    case WM_INITDIALOG: {
      InitTextPanel(&g_licensePanel);
      SetBitmap(window, IDC_LICENSE_BITMAP);
      // Rich edit messages; the template's plain edit control ignores them.
      SendDlgItemMessageA(window, IDC_LICENSE_TEXT, EM_EXLIMITTEXT, 0, kLicenseTextLimit);
      SendDlgItemMessageA(window, IDC_LICENSE_TEXT, EM_SETBKGNDCOLOR, 0,
                          static_cast<LPARAM>(GetSysColor(COLOR_BTNFACE)));
      // The script stage runs before the license is read from g_run, and it may set
      // g_run.licenseText.
      RunScriptStage(window, g_run.scriptText, StageLicenseDialog);
      if (g_run.licenseText != nullptr) {
        ShowText(&g_licensePanel, g_moduleUi.instance, GetDlgItem(window, IDC_LICENSE_TEXT),
                 g_run.licenseText);
        // ShowText only borrows the text while it runs, so the buffer can be freed as soon as it
        // returns.
        FreeMemory(g_run.licenseText);
        g_run.licenseText = nullptr;
      } else {
        ::EndDialog(window, 1);  // no license: accepted before it is ever shown
      }
      return TRUE;
    }
    case WM_DESTROY:
      FreeTextPanel(&g_licensePanel);
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_BUTTON_OK:
          ::EndDialog(window, 1);
          return TRUE;
        case IDC_BUTTON_CANCEL:
          ::EndDialog(window, 0);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

void Win32Dialogs::RunStartDialog() {
  DialogBoxParamA(g_moduleUi.instance, "STARTDLG", nullptr, StartDialogProc, 0);
}

// DialogBoxParamA returns -1 when it fails. EndDialog passes back 1 for OK and 0 for Cancel, so
// only 1 is treated as accepted.
int Win32Dialogs::RunLicenseDialog(DialogWindow owner) {
  INT_PTR result =
      DialogBoxParamA(g_moduleUi.instance, "LICENSEDLG", Window(owner), LicenseDialogProc, 0);
  // A dialog that cannot be made cannot be accepted.
  return result == 1 ? 1 : 0;
}

void Win32Dialogs::EndDialog(DialogWindow window, int result) {
  if (window != nullptr) ::EndDialog(Window(window), result);
}

void Win32Dialogs::SetTitle(DialogWindow window, const char* text) {
  if (window != nullptr) SetWindowTextA(Window(window), text);
}

void Win32Dialogs::SetControlText(DialogWindow window, int control, const char* text) {
  if (window != nullptr) SetDlgItemTextA(Window(window), control, text);
}

void Win32Dialogs::GetControlText(DialogWindow window, int control, char* out, int size) {
  if (size <= 0) return;
  // The buffer is emptied first, so a null window or a failed read still gives an empty string.
  // The last byte is always forced to zero.
  out[0] = '\0';
  if (window != nullptr) GetDlgItemTextA(Window(window), control, out, size);
  out[size - 1] = '\0';
}

void Win32Dialogs::EnableControl(DialogWindow window, int control, bool enable) {
  if (window != nullptr) ::EnableControl(Window(window), control, enable);
}

void Win32Dialogs::AddDestinationChoice(DialogWindow window, const char* text) {
  if (window == nullptr) return;
  SendDlgItemMessageA(Window(window), IDC_START_DESTINATION, CB_ADDSTRING, 0,
                      reinterpret_cast<LPARAM>(text));
}

void Win32Dialogs::ShowPanelText(DialogWindow window, const char* text) {
  if (window == nullptr) return;
  HWND area = GetDlgItem(Window(window), IDC_START_TEXT);
  if (area != nullptr) ShowText(&g_startPanel, g_moduleUi.instance, area, text);
}

void Win32Dialogs::ClearPanelForLog(DialogWindow window) {
  if (window == nullptr) return;
  // The panel window is destroyed first so that the control beneath it can be shown. The control
  // is then emptied and focused for the log lines.
  RemovePanelWindow(&g_startPanel);
  HWND area = GetDlgItem(Window(window), IDC_START_TEXT);
  if (area == nullptr) return;
  ShowWindow(area, SW_SHOW);
  SetWindowTextA(area, "");
  SetFocus(area);
}

void Win32Dialogs::PressInstall(DialogWindow window, bool now) {
  if (window == nullptr) return;
  // With now set, SendMessageA runs the OK handler before this returns. Otherwise PostMessageA
  // queues it, and it runs once the message loop takes it.
  if (now) {
    SendMessageA(Window(window), WM_COMMAND, IDC_BUTTON_OK, 0);
  } else {
    PostMessageA(Window(window), WM_COMMAND, IDC_BUTTON_OK, 0);
  }
}

bool Win32Dialogs::IsShown(DialogWindow window) {
  return window != nullptr && IsWindowVisible(Window(window));
}

void Win32Dialogs::Show(DialogWindow window, bool show) {
  if (window != nullptr) ShowWindow(Window(window), show ? SW_SHOWNORMAL : SW_HIDE);
}

// A null owner gives a message box with no owner window.
bool Win32Dialogs::AskYesNo(DialogWindow owner, const char* question, const char* title) {
  return MessageBoxA(Window(owner), question, title, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void Win32Dialogs::ShowError(DialogWindow owner, const char* text, const char* caption) {
  MessageBoxA(Window(owner), text, caption, MB_OK | MB_ICONEXCLAMATION);
}

void Win32Dialogs::ReleaseResources() { ReleaseModuleUi(); }
