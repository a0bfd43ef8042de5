#include "ui/win32/log_window.h"

#include <richedit.h>

namespace {

constexpr WPARAM kCaretAtEnd = 100000000;
constexpr COLORREF kErrorColour = RGB(160, 0, 0);

// The control's default format with only boldness and colour chosen.
void SetLineFormat(HWND control, bool isError) {
  CHARFORMATA format = {};
  format.cbSize = sizeof(format);
  SendMessageA(control, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
  format.bPitchAndFamily = 0;
  format.dwMask = CFM_BOLD | CFM_COLOR;
  if (isError) {
    format.dwEffects = (format.dwEffects | CFE_BOLD) & ~static_cast<DWORD>(CFE_AUTOCOLOR);
    format.crTextColor = kErrorColour;
  } else {
    format.dwEffects = (format.dwEffects | CFE_AUTOCOLOR) & ~static_cast<DWORD>(CFE_BOLD);
  }
  SendMessageA(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

void ReplaceSelection(HWND control, const char* text) {
  SendMessageA(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
}

}  // namespace

void AppendLogToControl(HWND control, bool firstLine, bool isError, const char* text) {
  if (control == nullptr) return;
  if (firstLine) {
    // The installer text gives way to the log.
    ShowWindow(control, SW_SHOW);
    SendMessageA(control, EM_SETSEL, 0, -1);
    ReplaceSelection(control, "");
  }
  SendMessageA(control, EM_SETSEL, kCaretAtEnd, kCaretAtEnd);
  SetLineFormat(control, isError);
  ReplaceSelection(control, text);
  SendMessageA(control, EM_SETSEL, kCaretAtEnd, kCaretAtEnd);
  if (isError) SetLineFormat(control, false);
  ReplaceSelection(control, "\r\n");
}

void PumpOneMessage(bool wait) {
  MSG message;
  if (wait && !PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) WaitMessage();
  // No IsDialogMessage: the dialog's keyboard interface stays off while the
  // extraction runs; mouse input, painting and the close box still work.
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return;
  TranslateMessage(&message);
  DispatchMessageA(&message);
}
