// The module's windows without a user: the dialog templates as the resource
// script builds them, the UI libraries from the system folder, the rich edit
// text area with its log formats, the one-message pump and the prompts
// answered by a timer inside their modal loop.
#include <windows.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "report/prompts.h"
#include "res/dialog_ids.h"
#include "ui/win32/frontend_win32.h"
#include "ui/win32/log_window.h"
#include "ui/win32/module_ui.h"
#include "ui/win32/prompt_dialogs.h"
#include "ui/win32/ui_modules.h"
#include "util/types.h"

namespace {

// Returning TRUE for WM_INITDIALOG lets the dialog manager set the default focus; all other
// messages go to default processing.
INT_PTR CALLBACK InertProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Names beyond 127 characters are cut; no class here comes near that.
std::string ClassOf(HWND window) {
  char name[128] = {};
  GetClassNameA(window, name, sizeof(name));
  return name;
}

std::string TextOf(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof(text));
  return text;
}

// The dialog templates are looked up in the test executable's own module.
class ModuleWindows : public testing::Test {
 protected:
  // Runs once for the suite. The rich edit test reads g_moduleUi.modules, filled here.
  static void SetUpTestSuite() {
    g_moduleUi.instance = GetModuleHandleA(nullptr);
    LoadUiModules(&g_moduleUi.modules);
  }
  // Loops that destroy the dialog themselves reset dialog_ to null, so nothing is destroyed twice.
  void TearDown() override {
    if (dialog_ != nullptr) DestroyWindow(dialog_);
  }
  HWND Open(const char* name) {
    dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), name, nullptr, InertProc, 0);
    return dialog_;
  }
  // A place of the template in pixels of this dialog, as the dialog manager
  // converts it: position and size each on their own.
  RECT DialogUnits(int x, int y, int width, int height) const {
    RECT place = {x, y, width, height};
    MapDialogRect(dialog_, &place);
    return {place.left, place.top, place.left + place.right, place.top + place.bottom};
  }
  // The screen rectangle is mapped into the dialog's client coordinates; a RECT is laid out as two
  // POINTs, hence the cast with count 2.
  RECT ControlRect(int id) const {
    RECT r;
    GetWindowRect(GetDlgItem(dialog_, id), &r);
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  HWND dialog_ = nullptr;
};

TEST_F(ModuleWindows, EveryTemplateAndTheBitmapAreResources) {
  // nullptr as the module searches the executable itself.
  for (const char* name :
       {"STARTDLG", "LICENSEDLG", "GETPASSWORD1", "ASKNEXTVOL", "REPLACEFILEDLG", "RENAMEDLG"}) {
    EXPECT_NE(nullptr, FindResourceA(nullptr, name, MAKEINTRESOURCEA(5) /* RT_DIALOG */)) << name;
  }
  HBITMAP bitmap = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_MODULE_BITMAP));
  ASSERT_NE(nullptr, bitmap);
  BITMAP info;
  ASSERT_NE(0, GetObjectA(bitmap, sizeof(info), &info));
  EXPECT_EQ(92, info.bmWidth);
  EXPECT_EQ(303, info.bmHeight);
  DeleteObject(bitmap);
}

// A null caption skips the dialog caption check for that row. Coordinates are in dialog units of
// the template.
struct ControlCase {
  const char* dialog;
  const char* caption;
  int id;
  const char* className;
  const char* text;
  int x, y, width, height;
};

TEST_F(ModuleWindows, TemplatesHoldTheirControlsWhereTheyBelong) {
  const ControlCase cases[] = {
      {"STARTDLG", "Kestro self-extracting archive", IDC_START_BITMAP, "Static", "", 6, 9, 61, 186},
      {"STARTDLG", nullptr, IDC_START_BROWSE, "Button", "Bro&wse...", 278, 156, 60, 14},
      {"STARTDLG", nullptr, IDC_START_TEXT, "Edit", "", 75, 9, 264, 131},
      {"STARTDLG", nullptr, IDC_START_PROGRESS, "msctls_progress32", "", 75, 185, 264, 10},
      {"STARTDLG", nullptr, IDC_BUTTON_OK, "Button", "Install", 211, 207, 60, 14},
      {"STARTDLG", nullptr, IDC_BUTTON_CANCEL, "Button", "Cancel", 278, 207, 60, 14},
      {"LICENSEDLG", "License", IDC_LICENSE_TEXT, "Edit", "", 75, 9, 264, 186},
      {"LICENSEDLG", nullptr, IDC_LICENSE_BITMAP, "Static", "", 6, 9, 61, 186},
      {"LICENSEDLG", nullptr, IDC_BUTTON_OK, "Button", "Accept", 211, 207, 60, 14},
      {"LICENSEDLG", nullptr, IDC_BUTTON_CANCEL, "Button", "Decline", 278, 207, 60, 14},
      {"GETPASSWORD1", "Enter password", IDC_PASSWORD_EDIT, "Edit", "", 6, 26, 170, 12},
      {"GETPASSWORD1", nullptr, IDC_PASSWORD_NAME, "Static", "", 6, 16, 170, 8},
      {"GETPASSWORD1", nullptr, IDC_BUTTON_CANCEL, "Button", "Cancel", 96, 48, 50, 14},
      {"ASKNEXTVOL", "Next volume is required", IDC_VOLUME_NAME, "Edit", "", 13, 53, 168, 12},
      {"ASKNEXTVOL", nullptr, IDC_VOLUME_BROWSE, "Button", "&Browse...", 131, 36, 50, 14},
      {"REPLACEFILEDLG", "Confirm file replace", IDC_REPLACE_NAME, "Static", "", 9, 18, 149, 8},
      {"REPLACEFILEDLG", nullptr, IDC_REPLACE_YES, "Button", "&Yes", 9, 115, 50, 13},
      {"REPLACEFILEDLG", nullptr, IDC_REPLACE_YES_ALL, "Button", "Yes to &All", 59, 115, 50, 13},
      {"REPLACEFILEDLG", nullptr, IDC_REPLACE_RENAME, "Button", "&Rename", 109, 115, 50, 13},
      {"REPLACEFILEDLG", nullptr, IDC_REPLACE_NO, "Button", "&No", 9, 128, 50, 13},
      {"REPLACEFILEDLG", nullptr, IDC_REPLACE_NO_ALL, "Button", "No to A&ll", 59, 128, 50, 13},
      {"REPLACEFILEDLG", nullptr, IDC_REPLACE_CANCEL, "Button", "&Cancel", 109, 128, 50, 13},
      {"REPLACEFILEDLG", nullptr, IDC_REPLACE_NEW_DATE, "Static", "", 37, 95, 121, 8},
      {"RENAMEDLG", "Rename", IDC_RENAME_OLD, "Edit", "", 6, 22, 145, 12},
      {"RENAMEDLG", nullptr, IDC_RENAME_NEW, "Edit", "", 6, 49, 145, 12},
      {"RENAMEDLG", nullptr, IDC_BUTTON_OK, "Button", "OK", 22, 74, 50, 14},
  };
  // Every row opens its dialog anew and destroys it at the end, so rows do not share state.
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + " control " + std::to_string(c.id));
    ASSERT_NE(nullptr, Open(c.dialog));
    // Nothing calls ShowWindow, so a visible dialog here could only come from its template.
    EXPECT_FALSE(IsWindowVisible(dialog_));
    if (c.caption != nullptr) {
      EXPECT_EQ(c.caption, TextOf(dialog_));
    }
    HWND control = GetDlgItem(dialog_, c.id);
    ASSERT_NE(nullptr, control);
    // Class names are compared without regard to case.
    EXPECT_EQ(0, lstrcmpiA(c.className, ClassOf(control).c_str())) << ClassOf(control);
    EXPECT_EQ(c.text, TextOf(control));
    RECT expected = DialogUnits(c.x, c.y, c.width, c.height);
    RECT actual = ControlRect(c.id);
    EXPECT_EQ(expected.left, actual.left);
    EXPECT_EQ(expected.top, actual.top);
    // A combo box or a bitmap static sizes itself; the rest keep the template.
    if (c.id != IDC_START_BITMAP && c.id != IDC_LICENSE_BITMAP) {
      EXPECT_EQ(expected.right, actual.right);
      EXPECT_EQ(expected.bottom, actual.bottom);
    }
    DestroyWindow(dialog_);
    dialog_ = nullptr;
  }
}

TEST_F(ModuleWindows, RichEditLibrariesComeFromTheSystemFolder) {
  // The first library must have loaded; the second is optional and skipped when null.
  ASSERT_NE(nullptr, g_moduleUi.modules.richEdit1);
  char system[MAX_PATH], loaded[MAX_PATH];
  UINT length = GetSystemDirectoryA(system, MAX_PATH);
  ASSERT_GT(length, 0u);
  for (HMODULE module : {g_moduleUi.modules.richEdit1, g_moduleUi.modules.richEdit2}) {
    if (module == nullptr) continue;
    ASSERT_NE(0u, GetModuleFileNameA(module, loaded, MAX_PATH));
    // Only the first length characters of the loaded path are compared, so the module path must
    // begin with the system folder, ignoring case.
    EXPECT_EQ(CSTR_EQUAL, CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, loaded,
                                         static_cast<int>(length), system, static_cast<int>(length)))
        << loaded;
  }
  WNDCLASSA richEdit;
  // A null instance looks the class up among the process's global classes.
  EXPECT_TRUE(GetClassInfoA(nullptr, "RichEdit", &richEdit));
}

TEST_F(ModuleWindows, TextAreaBecomesARichEditOnePixelLarger) {
  ASSERT_NE(nullptr, Open("STARTDLG"));
  RECT before = ControlRect(IDC_START_TEXT);
  HWND area = ReplaceTextArea(dialog_);
  // The replacement keeps the control id, so lookups by IDC_START_TEXT find the rich edit.
  ASSERT_EQ(area, GetDlgItem(dialog_, IDC_START_TEXT));
  EXPECT_EQ(0, lstrcmpiA("RichEdit", ClassOf(area).c_str())) << ClassOf(area);
  RECT after = ControlRect(IDC_START_TEXT);
  EXPECT_EQ(before.left, after.left);
  EXPECT_EQ(before.top, after.top);
  EXPECT_EQ(before.right - before.left + 1, after.right - after.left);
  EXPECT_EQ(before.bottom - before.top + 1, after.bottom - after.top);
  EXPECT_TRUE(GetWindowLongA(area, GWL_STYLE) & ES_READONLY);
}

// Format of the characters of line `line` of the control.
CHARFORMATA LineFormat(HWND control, int line) {
  LRESULT start = SendMessageA(control, EM_LINEINDEX, line, 0);
  LRESULT length = SendMessageA(control, EM_LINELENGTH, start, 0);
  SendMessageA(control, EM_SETSEL, start, start + length);
  CHARFORMATA format = {};
  format.cbSize = sizeof(format);
  SendMessageA(control, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  return format;
}

TEST_F(ModuleWindows, LogReplacesTheTextAndShowsErrorsBoldDarkRed) {
  ASSERT_NE(nullptr, Open("STARTDLG"));
  HWND area = ReplaceTextArea(dialog_);
  // The first append passes true and the text no longer contains "Welcome": that flag replaces the
  // earlier text. The error line is the one with the second flag set.
  SetPlainText(area, "Welcome\nto the installer");
  AppendLogToControl(area, true, false, "Extracting a.txt");
  AppendLogToControl(area, false, true, "CRC failed in b.txt");
  AppendLogToControl(area, false, false, "Extracting c.txt");
  std::string text = TextOf(area);
  EXPECT_EQ(std::string::npos, text.find("Welcome"));
  EXPECT_NE(std::string::npos, text.find("Extracting a.txt"));
  EXPECT_LT(text.find("CRC failed"), text.find("Extracting c.txt"));

  CHARFORMATA error = LineFormat(area, 1);
  EXPECT_TRUE(error.dwEffects & CFE_BOLD);
  EXPECT_FALSE(error.dwEffects & CFE_AUTOCOLOR);
  EXPECT_EQ(RGB(160, 0, 0), error.crTextColor);
  for (int line : {0, 2}) {
    CHARFORMATA normal = LineFormat(area, line);
    EXPECT_FALSE(normal.dwEffects & CFE_BOLD) << line;
    EXPECT_TRUE(normal.dwEffects & CFE_AUTOCOLOR) << line;
  }
}

TEST_F(ModuleWindows, PlainEditLogKeepsEveryLine) {
  ASSERT_NE(nullptr, Open("STARTDLG"));
  // A plain edit keeps its text flat: every entry ends in CRLF, and the error flag leaves no mark
  // in it.
  HWND area = GetDlgItem(dialog_, IDC_START_TEXT);  // no rich edit: the fallback
  SetPlainText(area, "intro");
  AppendLogToControl(area, true, true, "Cannot open x");
  AppendLogToControl(area, false, false, "Extracting y");
  EXPECT_EQ("Cannot open x\r\nExtracting y\r\n", TextOf(area));
}

// Counts WM_APP only, so the pump test ignores any other traffic to its window.
int g_dispatched = 0;
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) ++g_dispatched;
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(ModuleWindows, PumpDispatchesOneMessageAtATime) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = CountingProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "TavPumpTest";
  // The result is ignored; if the class already exists, CreateWindowA still finds it.
  RegisterClassA(&windowClass);
  HWND window = CreateWindowA("TavPumpTest", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(nullptr, window);
  MSG drained;
  // Drains earlier messages so only the two posts below are counted.
  while (PeekMessageA(&drained, nullptr, 0, 0, PM_REMOVE)) {
  }
  g_dispatched = 0;
  PostMessageA(window, WM_APP, 0, 0);
  PostMessageA(window, WM_APP, 0, 0);
  // Exactly one of the two waiting messages is dispatched per call.
  PumpOneMessage(false);
  EXPECT_EQ(1, g_dispatched);
  PumpOneMessage(true);  // one is waiting: no sleep
  EXPECT_EQ(2, g_dispatched);
  PumpOneMessage(false);  // nothing left: returns at once
  EXPECT_EQ(2, g_dispatched);
  DestroyWindow(window);
}

// Plays the user of the next modal dialog: a thread timer fires inside its
// message loop, finds the dialog by its caption and acts on it.
std::function<void(HWND)> g_user;
const char* g_userCaption = nullptr;
// A thread timer with no window; the modal loop dispatches its WM_TIMER. It fires every 10 ms
// until a standard dialog ("#32770") with the caption exists, then kills itself before acting, so
// the user acts once per PlayUser.
VOID CALLBACK UserTimer(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = FindWindowA("#32770", g_userCaption);
  if (dialog == nullptr) return;
  KillTimer(nullptr, timer);
  g_user(dialog);
}
// Must be called before the modal call on the same thread, since the timer is delivered only
// through this thread's message loop.
void PlayUser(const char* caption, std::function<void(HWND)> user) {
  g_userCaption = caption;
  g_user = std::move(user);
  SetTimer(nullptr, 0, 10, UserTimer);
}
// The id in wParam with a zero notification code and a null lParam reads as a click on that
// button.
void Press(HWND dialog, int button) { SendMessageA(dialog, WM_COMMAND, button, 0); }

TEST_F(ModuleWindows, PasswordPromptReturnsTheTypedPasswordOrCancel) {
  char password[128] = "old";
  std::string shownName;
  PlayUser("Enter password", [&](HWND dialog) {
    shownName = TextOf(GetDlgItem(dialog, IDC_PASSWORD_NAME));
    SetDlgItemTextA(dialog, IDC_PASSWORD_EDIT, "s3cret");
    Press(dialog, IDOK);
  });
  // 1 means OK, and the typed text is copied into the caller's buffer.
  EXPECT_EQ(1, ShowPasswordDialog(nullptr, "data\\a.bin", password, sizeof(password)));
  EXPECT_STREQ("s3cret", password);
  EXPECT_EQ("data\\a.bin", shownName);
  PlayUser("Enter password", [](HWND dialog) { Press(dialog, IDCANCEL); });
  // Cancel gives 0.
  EXPECT_EQ(0, ShowPasswordDialog(nullptr, "a.bin", password, sizeof(password)));
}

TEST_F(ModuleWindows, RenamePromptCutsTheNewNameTo79Characters) {
  char name[kMaxPath] = "old.txt";
  std::string shownOld;
  const std::string longName(100, 'n');
  PlayUser("Rename", [&](HWND dialog) {
    shownOld = TextOf(GetDlgItem(dialog, IDC_RENAME_OLD));
    SetDlgItemTextA(dialog, IDC_RENAME_NEW, longName.c_str());
    Press(dialog, IDOK);
  });
  EXPECT_TRUE(ShowRenameDialog(nullptr, name));
  EXPECT_EQ("old.txt", shownOld);
  // 100 characters typed, 79 kept.
  EXPECT_EQ(longName.substr(0, 79), name);
  PlayUser("Rename", [](HWND dialog) { Press(dialog, IDCANCEL); });
  EXPECT_FALSE(ShowRenameDialog(nullptr, name));
}

TEST_F(ModuleWindows, ReplacePromptMapsEveryButton) {
  char folder[MAX_PATH], file[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  // A unique number of 0 makes GetTempFileNameA create the file, so the old size shown comes from
  // a real file on disk.
  GetTempFileNameA(folder, "tav", 0, file);  // an existing file of 0 bytes
  const struct {
    int button;
    ReplaceAnswer answer;
  } cases[] = {{IDC_REPLACE_YES, kReplaceYes},         {IDC_REPLACE_NO, kReplaceNo},
               {IDC_REPLACE_YES_ALL, kReplaceYesToAll}, {IDC_REPLACE_RENAME, kReplaceRename},
               {IDC_REPLACE_CANCEL, kReplaceCancel},    {IDCANCEL, kReplaceCancel},
               {IDC_REPLACE_NO_ALL, kReplaceNoToAll}};
  // The dialog's IDCANCEL also maps to kReplaceCancel, like its own Cancel button.
  for (const auto& c : cases) {
    std::string newSize, oldSize;
    PlayUser("Confirm file replace", [&](HWND dialog) {
      oldSize = TextOf(GetDlgItem(dialog, IDC_REPLACE_OLD_SIZE));
      newSize = TextOf(GetDlgItem(dialog, IDC_REPLACE_NEW_SIZE));
      Press(dialog, c.button);
    });
    // 1234 is the new size shown; the old size is read from the empty file.
    EXPECT_EQ(c.answer, ShowReplaceDialog(nullptr, file, 1234, 0x204618E5)) << c.button;
    char expected[20];
    // Formatted the same way the dialog formats it, so the check holds in any locale.
    FormatNumber(1234, expected);
    EXPECT_EQ(std::string(expected) + " bytes", newSize);
    EXPECT_EQ("0 bytes", oldSize);
  }
  DeleteFileA(file);
}

// The next volume question through the extraction's own entry point, with
// the module's front end installed: OK gives the edited name, Cancel false.
TEST_F(ModuleWindows, NextVolumePromptGivesTheEditedNameOrCancel) {
  // The previous front end is put back at the end; only EXPECT checks come before that, so the
  // restore always runs.
  Frontend& previous = CurrentFrontend();
  Win32Frontend frontend;
  InstallFrontend(&frontend);
  char name[kMaxPath] = "D:\\setup.part2.tav";
  std::string shown;
  PlayUser("Next volume is required", [&](HWND dialog) {
    shown = TextOf(GetDlgItem(dialog, IDC_VOLUME_NAME));
    SetDlgItemTextA(dialog, IDC_VOLUME_NAME, "E:\\other\\setup.part2.tav");
    Press(dialog, IDC_BUTTON_OK);
  });
  EXPECT_TRUE(AskNextVolume(name));
  EXPECT_EQ("D:\\setup.part2.tav", shown);
  EXPECT_STREQ("E:\\other\\setup.part2.tav", name);
  PlayUser("Next volume is required", [](HWND dialog) {
    SetDlgItemTextA(dialog, IDC_VOLUME_NAME, "F:\\ignored.tav");
    Press(dialog, IDC_BUTTON_CANCEL);
  });
  EXPECT_FALSE(AskNextVolume(name));
  // Cancel leaves the buffer as OK last set it, not as the dialog was edited.
  EXPECT_STREQ("E:\\other\\setup.part2.tav", name);  // Cancel keeps the name
  InstallFrontend(&previous);
}

TEST(FormatNumber, GroupsThousandsAndShowsLargeSizesAsNegative) {
  char separator[8] = {};
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, separator, sizeof(separator));
  char out[20];
  FormatNumber(1234567, out);
  // Only the first character of the locale's separator is used in the expected text.
  EXPECT_EQ(std::string("1") + separator[0] + "234" + separator[0] + "567", out);
  FormatNumber(12, out);
  EXPECT_STREQ("12", out);
  FormatNumber(0xFFFFFFFFu, out);  // 4 GiB - 1 shows as -1
  // A negative value appears in parentheses, not with a minus sign.
  EXPECT_STREQ("(1)", out);
}

}  // namespace
