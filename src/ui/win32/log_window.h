// The window side of the message log: lines into the start dialog's text area
// (a rich edit window, or the template's plain edit control) and the dispatch
// of one pending message.
#pragma once

#include <windows.h>

// Appends text and a line end at the end of control. The first line of the
// log empties the control before. Error lines are bold dark red; the line end
// after them is normal again. A plain edit control ignores the formats.
void AppendLogToControl(HWND control, bool firstLine, bool isError, const char* text);
// Dispatches at most one pending message of the thread, without the dialog
// keyboard handling; with wait, first sleeps until there is one.
void PumpOneMessage(bool wait);
