/*
 * Shows the password, next-volume, replace and rename prompts as modal dialogs from named
 * templates of the process's executable, and formats numbers with the user's thousands separator.
 * Each Show function passes a request struct, or the caller's name buffer, through
 * DialogBoxParam's lParam. The password, next-volume and rename procedures keep it in DWLP_USER at
 * WM_INITDIALOG and write the answer into the caller's buffers before EndDialog. Every procedure
 * first hands each message to DialogHook with its template name, so that name has to match the
 * resource name passed to ShowDialog.
 */
#include "ui/win32/prompt_dialogs.h"

#include <cderr.h>
#include <commdlg.h>
#include <shellapi.h>

#include "report/texts.h"
#include "res/dialog_ids.h"
#include "res/string_ids.h"
#include "ui/win32/localize.h"
#include "util/paths.h"
#include "util/text_format.h"
#include "util/types.h"

namespace {

constexpr int kRenameLimit = 80;
constexpr int kDateSize = 50;

// The templates are looked up in the executable that started the process.
HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

// DialogBoxParam returns -1 when the dialog cannot be created, otherwise the value given to
// EndDialog.
int ShowDialog(const char* name, HWND owner, DLGPROC proc, void* parameter) {
  return static_cast<int>(
      DialogBoxParamA(Instance(), name, owner, proc, reinterpret_cast<LPARAM>(parameter)));
}

// ---- Password ------------------------------------------------------------------------
struct PasswordRequest {
  const char* name;
  char* out;
  int outSize;
};

INT_PTR CALLBACK PasswordDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(window, message, "GETPASSWORD1");
  switch (message) {
    case WM_INITDIALOG: {
      auto* request = reinterpret_cast<PasswordRequest*>(lParam);
      // The request lives on ShowPasswordDialog's stack, which stays valid while the modal loop
      // runs.
      SetWindowLongPtrA(window, DWLP_USER, lParam);
      SetDlgItemTextA(window, IDC_PASSWORD_NAME, request->name);
      return TRUE;
    }
    case WM_COMMAND: {
      auto* request = reinterpret_cast<PasswordRequest*>(GetWindowLongPtrA(window, DWLP_USER));
      if (LOWORD(wParam) == IDC_BUTTON_OK) {
        // Truncated to outSize including the terminator; ShowPasswordDialog has already checked
        // that outSize is positive.
        GetDlgItemTextA(window, IDC_PASSWORD_EDIT, request->out, request->outSize);
        EndDialog(window, 1);
        return TRUE;
      }
      if (LOWORD(wParam) == IDC_BUTTON_CANCEL) {
        EndDialog(window, 0);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

// ---- Next volume ---------------------------------------------------------------------
// The system's open-file dialog over owner; name (kMaxPath) in and out.
bool AskFileName(HWND owner, const char* title, char* name, const char* filterName) {
  // Pairs of NUL-terminated strings closed by one more NUL, and add steps past each terminator.
  // With filterName "a.r01" the buffer is "a.r01\0a.r01\0<all files text>\0*\0\0", so the first
  // entry lists only files of that exact name.
  char filter[2 * kMaxPath + 64];
  size_t at = 0;
  auto add = [&](const char* text) {
    int written = FormatText(filter + at, sizeof(filter) - at - 1, "%s", text);
    at += static_cast<size_t>(written) + 1;
  };
  if (filterName != nullptr && filterName[0] != '\0') {
    add(filterName);
    add(filterName);
  }
  add(LoadText(kMsgAllFiles));
  add("*");
  filter[at] = '\0';

  char folder[kMaxPath];
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = 76;  // the form every system knows
  dialog.hwndOwner = owner;
  dialog.hInstance = Instance();
  dialog.lpstrFilter = filter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name;
  dialog.nMaxFile = kMaxPath;
  dialog.lpstrTitle = title;
  dialog.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE;
  // A bare file name (FileNamePart returns its start) opens the dialog in the current folder; a
  // length of kMaxPath or more did not fit, so no start folder is set.
  if (FileNamePart(name) == name) {
    DWORD length = GetCurrentDirectoryA(kMaxPath, folder);
    if (length > 0 && length < kMaxPath) dialog.lpstrInitialDir = folder;
  }
  if (GetOpenFileNameA(&dialog)) return true;
  // The name in the buffer was refused as the dialog's starting file; it is cleared and the dialog
  // is tried once more. Any other error, or Cancel, gives false.
  if (CommDlgExtendedError() != FNERR_INVALIDFILENAME) return false;
  name[0] = '\0';
  return GetOpenFileNameA(&dialog) != FALSE;
}

INT_PTR CALLBACK NextVolumeDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(window, message, "ASKNEXTVOL");
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(window, DWLP_USER, lParam);
      SetDlgItemTextA(window, IDC_VOLUME_NAME, reinterpret_cast<char*>(lParam));
      return TRUE;
    case WM_COMMAND: {
      char* name = reinterpret_cast<char*>(GetWindowLongPtrA(window, DWLP_USER));
      switch (LOWORD(wParam)) {
        case IDC_VOLUME_BROWSE: {
          char filterName[kMaxPath];
          // Copied first, because AskFileName writes into name.
          FormatText(filterName, sizeof(filterName), "%s", FileNamePart(name));
          if (AskFileName(window, LoadText(kMsgNextVolume), name, filterName)) {
            // The field changes only when a file was chosen; OK reads the field back, so the
            // field, not the buffer, decides what is returned.
            SetDlgItemTextA(window, IDC_VOLUME_NAME, name);
          }
          return TRUE;
        }
        case IDC_BUTTON_OK:
          GetDlgItemTextA(window, IDC_VOLUME_NAME, name, kMaxPath);
          EndDialog(window, 1);
          return TRUE;
        case IDC_BUTTON_CANCEL:
          EndDialog(window, 0);
          return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

// ---- Replace -------------------------------------------------------------------------
struct ReplaceRequest {
  const char* name;
  uint32_t newSize;
  uint32_t newDosTime;
};

// "<modified on> <date> <time>" of a local file time.
void SetDateText(HWND window, int control, const FILETIME& local) {
  SYSTEMTIME time;
  // A time that cannot be converted leaves the control as it is; a failed date or time format
  // leaves only that part empty.
  if (!FileTimeToSystemTime(&local, &time)) return;
  char date[kDateSize], clock[kDateSize], text[3 * kDateSize + 64];
  if (GetDateFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, date, kDateSize) == 0) date[0] = '\0';
  if (GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, clock, kDateSize) == 0) {
    clock[0] = '\0';
  }
  FormatText(text, sizeof(text), "%s %s %s", LoadText(kMsgModifiedOn), date, clock);
  SetDlgItemTextA(window, control, text);
}

void SetSizeText(HWND window, int control, uint32_t size) {
  char number[20], text[64];
  FormatNumber(size, number);
  FormatText(text, sizeof(text), "%s %s", number, LoadText(kMsgBytes));
  SetDlgItemTextA(window, control, text);
}

void InitReplaceDialog(HWND window, const ReplaceRequest& request) {
  char name[kMaxPath];
  FormatText(name, sizeof(name), "%s", request.name);
  SlashesToBackslashes(name, nullptr, 0);
  SetDlgItemTextA(window, IDC_REPLACE_NAME, name);
  SHFILEINFOA info = {};
  // SHGFI_ICON creates an icon that has to be destroyed; ReplaceDialogProc does this when the
  // dialog closes. The same handle is shown for the old and the new file.
  SHGetFileInfoA(name, 0, &info, sizeof(info), SHGFI_ICON);
  if (info.hIcon != nullptr) {
    SendDlgItemMessageA(window, IDC_REPLACE_OLD_ICON, STM_SETICON,
                        reinterpret_cast<WPARAM>(info.hIcon), 0);
  }
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(name, &found);
  // An existing file that cannot be found leaves every date and size field, old and new, as the
  // template has them.
  if (search == INVALID_HANDLE_VALUE) return;
  FindClose(search);
  FILETIME local;
  if (FileTimeToLocalFileTime(&found.ftLastWriteTime, &local)) {
    SetDateText(window, IDC_REPLACE_OLD_DATE, local);
  }
  bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (!isFolder) SetSizeText(window, IDC_REPLACE_OLD_SIZE, found.nFileSizeLow);
  if (info.hIcon != nullptr) {
    SendDlgItemMessageA(window, IDC_REPLACE_NEW_ICON, STM_SETICON,
                        reinterpret_cast<WPARAM>(info.hIcon), 0);
  }
  // The archive's DOS time is local time already.
  FILETIME newTime;
  // The DOS date is the high 16 bits and the time the low 16 bits; 0x12345678 splits into date
  // 0x1234 and time 0x5678.
  if (DosDateTimeToFileTime(static_cast<WORD>(request.newDosTime >> 16),
                            static_cast<WORD>(request.newDosTime & 0xFFFF), &newTime)) {
    SetDateText(window, IDC_REPLACE_NEW_DATE, newTime);
  }
  // The new size is left out only when a folder meets an entry of size 0.
  if (!(isFolder && request.newSize == 0)) {
    SetSizeText(window, IDC_REPLACE_NEW_SIZE, request.newSize);
  }
}

// IDCANCEL (Escape or the close box) counts as Cancel; kReplaceNotShown marks every other command,
// which the procedure leaves to default handling.
ReplaceAnswer ReplaceAnswerOf(int control) {
  switch (control) {
    case IDC_REPLACE_YES:
      return kReplaceYes;
    case IDC_REPLACE_NO:
      return kReplaceNo;
    case IDC_REPLACE_YES_ALL:
      return kReplaceYesToAll;
    case IDC_REPLACE_RENAME:
      return kReplaceRename;
    case IDC_REPLACE_CANCEL:
    case IDCANCEL:
      return kReplaceCancel;
    case IDC_REPLACE_NO_ALL:
      return kReplaceNoToAll;
    default:
      return kReplaceNotShown;
  }
}

INT_PTR CALLBACK ReplaceDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(window, message, "REPLACEFILEDLG");
  switch (message) {
    case WM_INITDIALOG:
      InitReplaceDialog(window, *reinterpret_cast<ReplaceRequest*>(lParam));
      return TRUE;
    case WM_COMMAND: {
      ReplaceAnswer answer = ReplaceAnswerOf(LOWORD(wParam));
      if (answer == kReplaceNotShown) return FALSE;
      // The icon from SHGetFileInfo is taken back from the old-file control and destroyed once,
      // even though both controls show it.
      HICON icon = reinterpret_cast<HICON>(
          SendDlgItemMessageA(window, IDC_REPLACE_OLD_ICON, STM_GETICON, 0, 0));
      if (icon != nullptr) DestroyIcon(icon);
      EndDialog(window, answer);
      return TRUE;
    }
  }
  return FALSE;
}

// ---- Rename --------------------------------------------------------------------------
INT_PTR CALLBACK RenameDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogHook(window, message, "RENAMEDLG");
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(window, DWLP_USER, lParam);
      SetDlgItemTextA(window, IDC_RENAME_OLD, reinterpret_cast<char*>(lParam));
      // Both fields start with the current name, so the user edits it rather than typing it again.
      SetDlgItemTextA(window, IDC_RENAME_NEW, reinterpret_cast<char*>(lParam));
      return TRUE;
    case WM_COMMAND: {
      char* name = reinterpret_cast<char*>(GetWindowLongPtrA(window, DWLP_USER));
      if (LOWORD(wParam) == IDC_BUTTON_OK) {
        // WM_GETTEXT with kRenameLimit copies at most 79 characters and the terminator.
        SendDlgItemMessageA(window, IDC_RENAME_NEW, WM_GETTEXT, kRenameLimit,
                            reinterpret_cast<LPARAM>(name));
        EndDialog(window, 1);
        return TRUE;
      }
      if (LOWORD(wParam) == IDC_BUTTON_CANCEL) {
        EndDialog(window, 0);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

}  // namespace

int ShowPasswordDialog(HWND owner, const char* name, char* out, int outSize) {
  // A buffer size of zero or less is refused before any dialog and reported like a dialog that
  // could not be shown.
  if (outSize <= 0) return -1;
  PasswordRequest request = {name, out, outSize};
  int result = ShowDialog("GETPASSWORD1", owner, PasswordDialogProc, &request);
  if (result == 1) return 1;
  return result == 0 ? 0 : -1;
}

bool ShowNextVolumeDialog(HWND owner, char* name) {
  return ShowDialog("ASKNEXTVOL", owner, NextVolumeDialogProc, name) == 1;
}

ReplaceAnswer ShowReplaceDialog(HWND owner, const char* name, uint32_t newSize,
                                uint32_t newDosTime) {
  ReplaceRequest request = {name, newSize, newDosTime};
  int result = ShowDialog("REPLACEFILEDLG", owner, ReplaceDialogProc, &request);
  // Any value outside kReplaceYes..kReplaceNoToAll, including the -1 of a dialog that could not be
  // created, becomes kReplaceNotShown.
  if (result < kReplaceYes || result > kReplaceNoToAll) return kReplaceNotShown;
  return static_cast<ReplaceAnswer>(result);
}

bool ShowRenameDialog(HWND owner, char* name) {
  return ShowDialog("RENAMEDLG", owner, RenameDialogProc, name) == 1;
}

void FormatNumber(uint32_t value, char* out) {
  // The separator is read once and cached for the whole process; only the first character of the
  // locale's separator is kept.
  static char thousands[2] = {0, 0};
  static bool known = false;
  if (!known) {
    char separator[100];
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, separator, sizeof(separator)) > 0) {
      thousands[0] = separator[0];
    }
    known = true;
  }
  char digits[16];
  FormatText(digits, sizeof(digits), "%d", static_cast<int32_t>(value));
  NUMBERFMTA format = {};
  format.NumDigits = 0;
  format.LeadingZero = 0;
  // Groups of three digits: 1234567 with "," becomes "1,234,567". NumDigits 0 means no decimal
  // part is written.
  format.Grouping = 3;
  format.lpDecimalSep = const_cast<char*>(".");
  format.lpThousandSep = thousands;
  format.NegativeOrder = 0;  // (1.234)
  // Some systems drop a lone zero as a "leading" one: the plain digits then.
  if (GetNumberFormatA(LOCALE_USER_DEFAULT, 0, digits, &format, out, 20) == 0 || out[0] == '\0') {
    FormatText(out, 20, "%s", digits);
  }
}
