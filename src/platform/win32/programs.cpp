// Starting programs through the shell and waiting for them.
#include "platform/win32/support.h"

// After windows.h, which it builds on.
#include <shellapi.h>

namespace plat {

// Starts file through the shell with the given verb and parameters, with error dialogs only when
// systemUi is set. On success, *process holds the started process's handle, which the caller
// closes with CloseProgram. ShellExecuteEx may leave that handle null when no new process is
// started.
bool StartProgram(const char* file, const char* parameters, const char* verb, bool systemUi,
                  ProcessHandle* process) {
  *process = kNoProcess;
  SHELLEXECUTEINFOA info;
  ZeroMemory(&info, sizeof(info));
  info.cbSize = sizeof(info);
  // NOCLOSEPROCESS keeps hProcess open for the wait calls below, and FLAG_DDEWAIT lets a DDE
  // conversation finish before the call returns.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_CONNECTNETDRV | SEE_MASK_FLAG_DDEWAIT;
  if (!systemUi) info.fMask |= SEE_MASK_FLAG_NO_UI;
  info.lpVerb = verb;
  info.lpFile = file;
  info.lpParameters = parameters;
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExA(&info)) {
    SetLastErrorCode(GetLastError());
    return false;
  }
  *process = reinterpret_cast<ProcessHandle>(info.hProcess);
  return true;
}

void WaitProgramIdle(ProcessHandle process, uint32_t ms) {
  if (process != kNoProcess) WaitForInputIdle(reinterpret_cast<HANDLE>(process), ms);
}

bool WaitProgramEnd(ProcessHandle process, uint32_t ms) {
  if (process == kNoProcess) return true;
  // Only a timeout reports false, so a failed wait counts as ended.
  return WaitForSingleObject(reinterpret_cast<HANDLE>(process), ms) != WAIT_TIMEOUT;
}

void CloseProgram(ProcessHandle process) {
  if (process != kNoProcess) CloseHandle(reinterpret_cast<HANDLE>(process));
}

// Takes at most one pending message off this thread's queue and drops it.
void DiscardWindowMessage() {
  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
}

}  // namespace plat
