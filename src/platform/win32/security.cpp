// Security descriptors and the privileges that setting them needs.
//
// The security calls are looked up in the already loaded advapi32 rather
// than imported: the 95/98 family's advapi32 lacks some of them, and an
// import that is missing keeps the whole module from starting there.
#include "platform/win32/support.h"

namespace plat {

namespace {

using OpenProcessTokenCall = BOOL(WINAPI*)(HANDLE, DWORD, PHANDLE);
using LookupPrivilegeValueCall = BOOL(WINAPI*)(LPCSTR, LPCSTR, PLUID);
using AdjustTokenPrivilegesCall = BOOL(WINAPI*)(HANDLE, BOOL, PTOKEN_PRIVILEGES, DWORD,
                                                PTOKEN_PRIVILEGES, PDWORD);
using SetFileSecurityACall = BOOL(WINAPI*)(LPCSTR, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR);
using SetFileSecurityWCall = BOOL(WINAPI*)(LPCWSTR, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR);

FARPROC SecurityCall(const char* name) {
  HMODULE advapi = GetModuleHandleA("advapi32.dll");
  return advapi != nullptr ? GetProcAddress(advapi, name) : nullptr;
}

bool g_privilegesTried = false;
bool g_securityPrivilegeHeld = false;

// true only when the privilege was really granted: AdjustTokenPrivileges
// succeeds without granting it, leaving ERROR_NOT_ALL_ASSIGNED behind.
bool EnablePrivilege(HANDLE token, const char* name) {
  auto lookup = reinterpret_cast<LookupPrivilegeValueCall>(SecurityCall("LookupPrivilegeValueA"));
  auto adjust = reinterpret_cast<AdjustTokenPrivilegesCall>(SecurityCall("AdjustTokenPrivileges"));
  if (lookup == nullptr || adjust == nullptr) return false;
  TOKEN_PRIVILEGES privileges;
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (!lookup(nullptr, name, &privileges.Privileges[0].Luid)) return false;
  SetLastError(ERROR_SUCCESS);
  if (!adjust(token, FALSE, &privileges, 0, nullptr, nullptr)) return false;
  return GetLastError() == ERROR_SUCCESS;
}

}  // namespace

bool SupportsNtfsData() { return QueryNtMajorVersion() != 0; }

bool EnableSecurityPrivileges() {
  if (g_privilegesTried) return g_securityPrivilegeHeld;
  g_privilegesTried = true;
  auto open = reinterpret_cast<OpenProcessTokenCall>(SecurityCall("OpenProcessToken"));
  HANDLE token;
  if (open == nullptr || !open(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token)) return false;
  g_securityPrivilegeHeld = EnablePrivilege(token, "SeSecurityPrivilege");
  EnablePrivilege(token, "SeRestorePrivilege");
  CloseHandle(token);
  return g_securityPrivilegeHeld;
}

bool SetFileSecurityDescriptor(const char* name, const wchar16* wideName, uint32_t information,
                               const void* descriptor) {
  auto sd = const_cast<PSECURITY_DESCRIPTOR>(descriptor);
  if (wideName != nullptr && wideName[0] != 0) {
    auto setW = reinterpret_cast<SetFileSecurityWCall>(SecurityCall("SetFileSecurityW"));
    return setW != nullptr && setW(win32::Wide(wideName), information, sd) != FALSE;
  }
  auto setA = reinterpret_cast<SetFileSecurityACall>(SecurityCall("SetFileSecurityA"));
  return setA != nullptr && setA(name, information, sd) != FALSE;
}

}  // namespace plat
