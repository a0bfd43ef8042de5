// The user-interface libraries of the module and the small window helpers the
// dialogs share: autocompletion, the folder picker, enabling a control.
#pragma once

#include <windows.h>

struct UiModules {
  HMODULE richEdit1;  // "riched32.dll": the "RichEdit" window class
  HMODULE richEdit2;  // "riched20.dll"
};

// Restricts where the process looks for libraries to the system folder, then
// loads the rich edit libraries from there and registers the common controls.
// A library that cannot be loaded stays absent; nothing is reported.
void LoadUiModules(UiModules* modules);
void ReleaseUiModules(UiModules* modules);

// File-system autocompletion for an edit field or the edit part of a combo box
// (NT 5 and later, when shlwapi.dll is already loaded).
void EnableAutoComplete(HWND window);
// The shell's folder picker; path (kMaxPath) receives the folder chosen.
bool BrowseForFolder(HWND owner, const char* title, char* path);
void EnableControl(HWND dialog, int control, bool enable);
