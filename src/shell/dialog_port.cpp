#include "shell/dialog_port.h"

namespace {

// Used until a program installs its dialogs: no window exists, so nothing is
// shown; a question gets No and the license counts as accepted.
class NoDialogs : public DialogPort {
 public:
  void RunStartDialog() override {}
  int RunLicenseDialog(DialogWindow) override { return 1; }
  void EndDialog(DialogWindow, int) override {}
  void SetTitle(DialogWindow, const char*) override {}
  void SetControlText(DialogWindow, int, const char*) override {}
  void GetControlText(DialogWindow, int, char* out, int size) override {
    if (size > 0) out[0] = '\0';
  }
  void EnableControl(DialogWindow, int, bool) override {}
  void AddDestinationChoice(DialogWindow, const char*) override {}
  void ShowPanelText(DialogWindow, const char*) override {}
  void ClearPanelForLog(DialogWindow) override {}
  void PressInstall(DialogWindow, bool) override {}
  bool IsShown(DialogWindow) override { return false; }
  void Show(DialogWindow, bool) override {}
  bool AskYesNo(DialogWindow, const char*, const char*) override { return false; }
  void ShowError(DialogWindow, const char*, const char*) override {}
};

NoDialogs g_noDialogs;
DialogPort* g_dialogs = &g_noDialogs;

}  // namespace

DialogPort& CurrentDialogs() { return *g_dialogs; }

void InstallDialogs(DialogPort* dialogs) { g_dialogs = dialogs != nullptr ? dialogs : &g_noDialogs; }
