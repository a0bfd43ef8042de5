#include "ui/win32/ui_modules.h"

#include <commctrl.h>
#include <shlobj.h>

#include "util/nt_version.h"
#include "util/types.h"

namespace {

constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
constexpr DWORD kAutoCompleteFileSystemOnly = 0x10;  // SHACF_FILESYS_ONLY
constexpr UINT kBrowseFlags = 0x41;  // BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE

// An installer is typically started from a downloads folder full of other
// files; a library of a known name planted there must never be loaded in its
// place. Where the system knows the call, only the system folder is searched;
// on older systems at least the current folder is taken out of the search.
void RestrictLibrarySearch() {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr) return;
  using SetDefaultDirectories = BOOL(WINAPI*)(DWORD);
  auto setDefault = reinterpret_cast<SetDefaultDirectories>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (setDefault != nullptr && setDefault(kSearchSystem32)) return;
  using SetDirectory = BOOL(WINAPI*)(LPCSTR);
  auto setDirectory = reinterpret_cast<SetDirectory>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDllDirectoryA")));
  if (setDirectory != nullptr) setDirectory("");
}

// Loads name from the system folder by its full path; null when it is not
// there.
HMODULE LoadSystemLibrary(const char* name) {
  char path[kMaxPath];
  UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  if (path[length - 1] != '\\') path[length++] = '\\';
  lstrcpynA(path + length, name, kMaxPath - static_cast<int>(length));
  return LoadLibraryA(path);
}

void InitCommonControlClasses() {
  InitCommonControls();
  // The library is already mapped through the module's import (in the version
  // the manifest asks for); only without it is the system folder's copy
  // loaded. A copy loaded here stays: the classes it registers point into it.
  HMODULE controls = GetModuleHandleA("COMCTL32.DLL");
  if (controls == nullptr) controls = LoadSystemLibrary("COMCTL32.DLL");
  if (controls == nullptr) return;
  using InitEx = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  auto initEx = reinterpret_cast<InitEx>(
      reinterpret_cast<void*>(GetProcAddress(controls, "InitCommonControlsEx")));
  if (initEx == nullptr) return;
  INITCOMMONCONTROLSEX classes;
  classes.dwSize = 8;
  classes.dwICC = 0x7FF;
  initEx(&classes);
}

}  // namespace

void LoadUiModules(UiModules* modules) {
  RestrictLibrarySearch();
  modules->richEdit1 = LoadSystemLibrary("riched32.dll");
  modules->richEdit2 = LoadSystemLibrary("riched20.dll");
  InitCommonControlClasses();
}

void ReleaseUiModules(UiModules* modules) {
  if (modules->richEdit1 != nullptr) FreeLibrary(modules->richEdit1);
  if (modules->richEdit2 != nullptr) FreeLibrary(modules->richEdit2);
  modules->richEdit1 = nullptr;
  modules->richEdit2 = nullptr;
}

void EnableAutoComplete(HWND window) {
  if (NtMajorVersion() < 5) return;
  using AutoComplete = HRESULT(WINAPI*)(HWND, DWORD);
  static AutoComplete autoComplete = nullptr;
  if (autoComplete == nullptr) {
    // Only a library the process already has: loading one for a convenience
    // is not worth it.
    HMODULE shell = GetModuleHandleA("shlwapi.dll");
    if (shell == nullptr) return;
    autoComplete = reinterpret_cast<AutoComplete>(
        reinterpret_cast<void*>(GetProcAddress(shell, "SHAutoComplete")));
    if (autoComplete == nullptr) return;
  }
  char className[80];
  HWND edit = window;
  if (GetClassNameA(window, className, sizeof(className)) != 0 &&
      lstrcmpiA(className, "EDIT") != 0) {
    edit = FindWindowExA(window, nullptr, "EDIT", nullptr);
  }
  if (edit != nullptr) autoComplete(edit, kAutoCompleteFileSystemOnly);
}

bool BrowseForFolder(HWND owner, const char* title, char* path) {
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator)) || allocator == nullptr) return false;
  char displayName[MAX_PATH];
  BROWSEINFOA info = {};
  info.hwndOwner = owner;
  info.pszDisplayName = displayName;
  info.lpszTitle = title;
  info.ulFlags = kBrowseFlags;
  LPITEMIDLIST list = SHBrowseForFolderA(&info);
  bool chosen = false;
  if (list != nullptr) {
    // The shell writes at most MAX_PATH characters here.
    chosen = SHGetPathFromIDListA(list, path) != FALSE;
    allocator->Free(list);
  }
  allocator->Release();
  return chosen;
}

void EnableControl(HWND dialog, int control, bool enable) {
  EnableWindow(GetDlgItem(dialog, control), enable ? TRUE : FALSE);
}
