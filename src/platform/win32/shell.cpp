// The shell's services: deleting trees, special folders, shell links and
// change notifications.
#include "platform/win32/support.h"

// After windows.h, which they build on.
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

namespace plat {

// Deletes name, a file or a whole folder tree, through the shell without confirmation or progress
// windows. An empty name, or one of kMaxPath characters or more, is refused with
// kErrorInvalidParameter.
bool DeleteTree(const char* name) {
  // The operation takes a list of names, each ended by a zero, the list by
  // another one.
  char list[kMaxPath + 1];
  const int length = lstrlenA(name);
  // The longest accepted name, kMaxPath - 1 characters, puts its two terminators at list[kMaxPath
  // - 1] and list[kMaxPath], the last slot of the buffer.
  if (length <= 0 || length >= kMaxPath) {
    SetLastErrorCode(kErrorInvalidParameter);
    return false;
  }
  CopyMemory(list, name, static_cast<size_t>(length));
  list[length] = 0;
  list[length + 1] = 0;
  SHFILEOPSTRUCTA operation;
  ZeroMemory(&operation, sizeof(operation));
  operation.wFunc = FO_DELETE;
  operation.pFrom = list;
  operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;
  // The operation can return 0 while the user or the shell aborted part of it, so both results are
  // checked.
  return SHFileOperationA(&operation) == 0 && !operation.fAnyOperationsAborted;
}

// Copies the file-system path of the special folder csidl into out. The call fails with
// kErrorFileNotFound when the folder has no path or the path does not fit.
bool SpecialFolder(int csidl, char* out, uint32_t size) {
  IMalloc* shellMalloc = nullptr;
  if (SHGetMalloc(&shellMalloc) != NOERROR || shellMalloc == nullptr) return false;
  bool ok = false;
  LPITEMIDLIST items = nullptr;
  if (SHGetSpecialFolderLocation(nullptr, csidl, &items) == NOERROR && items != nullptr) {
    char path[MAX_PATH];
    // The path must leave room for its terminator: a size of 10 takes paths of at most 9
    // characters.
    if (SHGetPathFromIDListA(items, path) && static_cast<uint32_t>(lstrlenA(path)) < size) {
      lstrcpyA(out, path);
      ok = true;
    }
    // The item list was allocated by the shell's allocator and must be freed through it.
    shellMalloc->Free(items);
  }
  shellMalloc->Release();
  if (!ok) SetLastErrorCode(kErrorFileNotFound);
  return ok;
}

// Saves a shell link at link that points to target. Null arguments, icon or working folder are
// left unset, and a null description becomes empty.
bool CreateShellLink(const char* target, const char* link, const char* description,
                     const char* arguments, const char* icon, const char* workingFolder) {
  // COM must be initialised on this thread before CoCreateInstance can make the link object.
  const HRESULT init = OleInitialize(nullptr);
  bool saved = false;
  IShellLinkA* shellLink = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&shellLink)))) {
    shellLink->SetPath(target);
    shellLink->SetDescription(description != nullptr ? description : "");
    if (icon != nullptr) shellLink->SetIconLocation(icon, 0);
    if (arguments != nullptr) shellLink->SetArguments(arguments);
    if (workingFolder != nullptr) shellLink->SetWorkingDirectory(workingFolder);
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      WCHAR wide[MAX_PATH];
      // IPersistFile::Save takes a UTF-16 name, so link is converted through the ANSI code page. A
      // name that does not fit MAX_PATH units fails the conversion and nothing is saved.
      if (MultiByteToWideChar(CP_ACP, 0, link, -1, wide, MAX_PATH) > 0) {
        saved = SUCCEEDED(file->Save(wide, TRUE));
      }
      file->Release();
    }
    shellLink->Release();
  }
  // Only a successful initialisation (also "already initialised") is undone.
  if (SUCCEEDED(init)) OleUninitialize();
  // Every failure is reported as kErrorWriteFault, replacing whatever error the COM calls left.
  if (!saved) SetLastErrorCode(kErrorWriteFault);
  return saved;
}

// Tells the shell that the folder's contents changed, so its open views of the folder refresh.
void NotifyFolderChanged(const char* folder) {
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA, folder, nullptr);
}

}  // namespace plat
