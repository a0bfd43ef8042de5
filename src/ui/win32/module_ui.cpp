/*
 * Keeps the module's UI state for the whole run in one global. LoadModuleUi fills it with the
 * instance, the icon, the bitmap and the UI libraries. ReplaceTextArea swaps the start dialog's
 * text control for a rich edit window. ReleaseModuleUi frees what loading created. LoadModuleUi
 * has to run before ReplaceTextArea, which uses the stored instance and the "RichEdit" class that
 * the loaded libraries provide.
 */
#include "ui/win32/module_ui.h"

#include <richedit.h>

#include "res/dialog_ids.h"
#include "textpanel/win32/text_panel.h"
#include "util/memory.h"

ModuleUi g_moduleUi;

namespace {

constexpr LPARAM kRichEditLimit = 0x400000;
constexpr DWORD kRichEditStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP |
                                 ES_READONLY | ES_MULTILINE | ES_AUTOVSCROLL;

}  // namespace

void LoadModuleUi(HINSTANCE instance) {
  g_moduleUi.instance = instance;
  g_moduleUi.icon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MODULE_ICON));
  g_moduleUi.bitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_MODULE_BITMAP));
  LoadUiModules(&g_moduleUi.modules);
}

HWND ReplaceTextArea(HWND dialog) {
  HWND old = GetDlgItem(dialog, IDC_START_TEXT);
  if (old == nullptr) return nullptr;
  RECT r;
  GetWindowRect(old, &r);
  // Turns the screen rectangle into the dialog's client coordinates; the two points are left-top
  // and right-bottom.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  // Reusing IDC_START_TEXT as the control ID means GetDlgItem finds the rich edit window from now
  // on.
  HWND rich = CreateWindowExA(0, "RichEdit", "", kRichEditStyle, r.left, r.top,
                              r.right - r.left + 1, r.bottom - r.top + 1, dialog,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_START_TEXT)),
                              g_moduleUi.instance, nullptr);
  // Without a rich edit window the template's control stays and is returned; null comes back only
  // when the dialog has no such control.
  if (rich == nullptr) return old;
  // Right after the old control in the Z order: the same place in the tab order.
  SetWindowPos(rich, old, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOOWNERZORDER);
  // Destroyed only now, because SetWindowPos above needs the old handle as its insert-after
  // window.
  DestroyWindow(old);
  // A window made with CreateWindowEx does not take the dialog's font by itself, so the font is
  // copied over.
  LRESULT font = SendMessageA(dialog, WM_GETFONT, 0, 0);
  if (font != 0) SendMessageA(rich, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
  SendMessageA(rich, EM_EXLIMITTEXT, 0, kRichEditLimit);
  return rich;
}

void SetPlainText(HWND control, const char* markup) { ShowPlainText(control, markup); }

void ReleaseModuleUi() {
  ReleaseUiModules(&g_moduleUi.modules);
  if (g_moduleUi.bitmap != nullptr) DeleteObject(g_moduleUi.bitmap);
  g_moduleUi.bitmap = nullptr;
  g_moduleUi.icon = nullptr;  // a shared icon from LoadIcon is not destroyed
}
