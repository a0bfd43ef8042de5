// The process: environment, command line, program file, time, its end and
// the system's version.
#include <stdio.h>

#include "platform/win32/support.h"

namespace plat {

uint32_t GetEnvVar(const char* name, char* out, uint32_t size) {
  return GetEnvironmentVariableA(name, out, size);
}

bool SetEnvVar(const char* name, const char* value) {
  return SetEnvironmentVariableA(name, value) != FALSE;
}

uint32_t ExpandEnvVars(const char* source, char* out, uint32_t size) {
  return ExpandEnvironmentStringsA(source, out, size);
}

const char* CommandLine() { return GetCommandLineA(); }

uint32_t ModuleFileName(char* out, uint32_t size) {
  return GetModuleFileNameA(nullptr, out, size);
}

uint32_t TickCount() { return GetTickCount(); }

void SleepMs(uint32_t ms) { Sleep(ms); }

void EndProcess(uint32_t code) {
  fflush(nullptr);  // the console tools print through stdio
  ExitProcess(code);
}

uint32_t QueryNtMajorVersion() {
  OSVERSIONINFOA version;
  ZeroMemory(&version, sizeof(version));
  version.dwOSVersionInfoSize = sizeof(version);
  if (!GetVersionExA(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT) return 0;
  return version.dwMajorVersion;
}

}  // namespace plat
