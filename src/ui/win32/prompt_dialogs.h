// The four prompts as modal dialogs over owner, made from the module's
// templates. They only show and collect; the decisions live in ui/prompts.cpp.
#pragma once

#include <windows.h>

#include "report/frontend.h"

// 1 OK (out filled), 0 Cancel, -1 the dialog could not be shown.
int ShowPasswordDialog(HWND owner, const char* name, char* out, int outSize);
// name (kMaxPath): the expected volume in, the one to try out; true for OK.
bool ShowNextVolumeDialog(HWND owner, char* name);
ReplaceAnswer ShowReplaceDialog(HWND owner, const char* name, uint32_t newSize,
                                uint32_t newDosTime);
// name (kMaxPath) receives the new name (at most 79 characters); true for OK.
bool ShowRenameDialog(HWND owner, char* name);
// The value with the user's thousands separator (out: 20 characters).
void FormatNumber(uint32_t value, char* out);
