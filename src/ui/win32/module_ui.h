// What the module's dialogs share for the whole run: the module's icon and
// bitmap, the UI libraries, and the text area of the start dialog.
#pragma once

#include <windows.h>

#include "ui/win32/ui_modules.h"

// Icon and bitmap may be absent.
struct ModuleUi {
  HINSTANCE instance;
  HICON icon;
  HBITMAP bitmap;
  UiModules modules;
};
extern ModuleUi g_moduleUi;

// Loads icon 100 and bitmap 101 from instance, and the UI libraries.
void LoadModuleUi(HINSTANCE instance);
void ReleaseModuleUi();

// Puts a read-only rich edit window in the place of the start dialog's text
// control 103; the template's edit control stays when none can be made.
// Returns the text area in use.
HWND ReplaceTextArea(HWND dialog);
// Shows an installer text (plain or HTML) in an edit or rich edit control as
// plain text, lone line feeds made CR LF.
void SetPlainText(HWND control, const char* text);
