// Translation of the dialog windows: captions, control texts, sizes and the
// right-to-left layout, from the messages block (ui/messages.h).
#pragma once

#include <windows.h>

// Called first by every dialog procedure of the module, with its resource
// name: WM_SETFONT applies the layout, WM_INITDIALOG localizes the dialog.
// Consumes nothing; the procedure goes on with its own handling.
void DialogHook(HWND window, UINT message, const char* dialogName);

// Translates the caption and every child's text (kind "$", context the
// dialog name) and scales the dialog and its children by its size entry.
void LocalizeDialog(HWND window, const char* dialogName);

// Mirrors the window when the layout is right to left: the layout entry
// says "RTL", or the module has a dialog resource named "RTL".
void ApplyLayout(HWND window);
