#include "ui/win32/localize.h"

#include "ui/message_block.h"
#include "ui/messages.h"

namespace {

constexpr int kTextSize = 1024;
constexpr int kMaxChildren = 512;
constexpr LONG kLayoutRtl = 0x400000;  // WS_EX_LAYOUTRTL, absent from old headers

bool ModuleHasRtlDialog() {
  static int known = -1;
  if (known < 0) known = FindResourceA(GetModuleHandleA(nullptr), "RTL", RT_DIALOG) != nullptr ? 1 : 0;
  return known == 1;
}

void TranslateWindowText(HWND window, const char* dialogName, bool skipEmpty) {
  char text[kTextSize];
  text[0] = 0;
  GetWindowTextA(window, text, kTextSize);
  if (skipEmpty && text[0] == 0) return;
  Translate(text, text, sizeof(text), dialogName, kKindDialog);
  SetWindowTextA(window, text);
}

}  // namespace

void DialogHook(HWND window, UINT message, const char* dialogName) {
  if (message == WM_SETFONT) ApplyLayout(window);
  if (message == WM_INITDIALOG) LocalizeDialog(window, dialogName);
}

void LocalizeDialog(HWND window, const char* dialogName) {
  const DialogScale scale = GetDialogScale(dialogName);
  RECT outer, client;
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  // Percentages are capped (ui/messages.cpp), so these products of pixel
  // sizes stay far inside 32 bits.
  const int frameWidth = (outer.right - outer.left + 1) - client.right;
  int frameHeight = (outer.bottom - outer.top + 1) - client.bottom;
  if (scale.scaled) {
    SetWindowPos(window, nullptr, 0, 0, client.right * scale.x / 100 + frameWidth,
                 client.bottom * scale.y / 100 + frameHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER);
  }
  TranslateWindowText(window, dialogName, false);
  frameHeight -= GetSystemMetrics(SM_CYDLGFRAME);
  // In a mirrored dialog a child's x counts from the client area's right
  // edge: measured from the left, every control would land at its
  // left-to-right place, undoing the mirroring. The children kept their
  // distance from the right edge while the dialog grew, so that distance is
  // taken from the resized dialog's right edge.
  const bool mirrored = (GetWindowLongA(window, GWL_EXSTYLE) & kLayoutRtl) != 0;
  RECT resized;
  GetWindowRect(window, &resized);

  const HWND first = GetWindow(window, GW_CHILD);
  HWND child = first;
  for (int count = 0; child != nullptr && count < kMaxChildren; ++count) {
    TranslateWindowText(child, dialogName, true);
    if (scale.scaled) {
      RECT r;
      GetWindowRect(child, &r);
      // Places relative to the dialog's outer rectangle as it was before the
      // resize, less the frame.
      const int offset = mirrored ? resized.right - r.right : r.left - outer.left;
      SetWindowPos(child, nullptr, (offset - frameWidth / 2) * scale.x / 100,
                   ((r.top - outer.top) - frameHeight) * scale.y / 100,
                   (r.right - r.left + 1) * scale.x / 100, (r.bottom - r.top + 1) * scale.y / 100,
                   SWP_NOZORDER | SWP_NOOWNERZORDER);
    }
    child = GetWindow(child, GW_HWNDNEXT);
    if (child == first) break;
  }
}

void ApplyLayout(HWND window) {
  if (!MessagesRightToLeft() && !ModuleHasRtlDialog()) return;
  SetWindowLongA(window, GWL_EXSTYLE, GetWindowLongA(window, GWL_EXSTYLE) | kLayoutRtl);
}
