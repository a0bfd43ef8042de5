// Entry point of the installer module: installs the Win32 dialogs and front
// end, loads what the dialogs show, and runs the installer.
#include <windows.h>

#include "shell/run_sequence.h"
#include "ui/win32/dialogs.h"
#include "ui/win32/frontend_win32.h"
#include "ui/win32/module_ui.h"

namespace {

// Plain globals, not function statics: a guarded static would pull the
// thread-safe initialisation machinery into the module.
Win32Frontend g_frontend;
Win32Dialogs g_dialogs;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  InstallFrontend(&g_frontend);
  InstallDialogs(&g_dialogs);
  LoadModuleUi(instance);
  RunSequence();
}
