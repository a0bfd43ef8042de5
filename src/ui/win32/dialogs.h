// The start and license dialogs on Win32, and the DialogPort that shows them.
#pragma once

#include <windows.h>

#include "shell/dialog_port.h"

// Procedures for the STARTDLG and LICENSEDLG templates. Each keeps its TextPanel in one file-level
// variable, which every instance of that dialog shares.
INT_PTR CALLBACK StartDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK LicenseDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Implements DialogPort with modal Win32 dialogs. The start dialog has no owner and its result is
// dropped. The license dialog returns 1 only when OK ended it.
class Win32Dialogs : public DialogPort {
 public:
  void RunStartDialog() override;
  int RunLicenseDialog(DialogWindow owner) override;
  void EndDialog(DialogWindow window, int result) override;
  void SetTitle(DialogWindow window, const char* text) override;
  void SetControlText(DialogWindow window, int control, const char* text) override;
  // out is always terminated when size is positive, and is left empty when the text cannot be
  // read.
  void GetControlText(DialogWindow window, int control, char* out, int size) override;
  void EnableControl(DialogWindow window, int control, bool enable) override;
  void AddDestinationChoice(DialogWindow window, const char* text) override;
  void ShowPanelText(DialogWindow window, const char* text) override;
  void ClearPanelForLog(DialogWindow window) override;
  void PressInstall(DialogWindow window, bool now) override;
  bool IsShown(DialogWindow window) override;
  void Show(DialogWindow window, bool show) override;
  bool AskYesNo(DialogWindow owner, const char* question, const char* title) override;
  void ShowError(DialogWindow owner, const char* text, const char* caption) override;
  void ReleaseResources() override;
};
