// A program for the end-to-end tests of the installer module: started as a
// Setup or Presetup program, it records what it was given.
//
//   probe.exe [--out=FILE] [--sleep=MS] [--look=NAME] [--exit=N] [anything]
//
// Lines "PID:key=value" are appended to FILE, or else to the file named by
// the environment variable TAV_PROBE_LOG, or else to "probe.log" next to
// the program. A run writes its start record (cmdline, cwd, exe, sfxname,
// ...), then sleeps, then appends "PID:done=1"; readers group the lines by
// PID, so runs that overlap stay apart and a missing "done" shows a run that
// was cut short or not waited for.
//
// It is a GUI-subsystem program that never shows a window: started through
// the shell it opens no console, and it makes its message queue at once, so
// a WaitForInputIdle on it returns without running into its timeout.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char g_out[MAX_PATH * 2];

// The value of an option "--name=value" among the words of the command
// line, or null. Words are split at blanks only; probe options never hold
// blanks.
const char* Option(const char* cmdline, const char* name, char* buffer, size_t size) {
  const size_t nameLength = strlen(name);
  for (const char* p = cmdline; *p != 0; ++p) {
    const bool wordStart = p == cmdline || p[-1] == ' ' || p[-1] == '"';
    if (wordStart && strncmp(p, name, nameLength) == 0) {
      size_t n = 0;
      p += nameLength;
      while (*p != 0 && *p != ' ' && *p != '"' && n + 1 < size) buffer[n++] = *p++;
      buffer[n] = 0;
      return buffer;
    }
  }
  return nullptr;
}

void Append(const char* key, const char* value) {
  FILE* f = fopen(g_out, "ab");
  if (f == nullptr) return;
  fprintf(f, "%lu:%s=%s\r\n", GetCurrentProcessId(), key, value);
  fclose(f);
}

void AppendNumber(const char* key, unsigned long value) {
  char text[32];
  snprintf(text, sizeof text, "%lu", value);
  Append(key, text);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);

  const char* cmdline = GetCommandLineA();
  char exe[MAX_PATH * 2] = "";
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  char option[MAX_PATH * 2];
  if (Option(cmdline, "--out=", option, sizeof option)) {
    lstrcpynA(g_out, option, sizeof g_out);
  } else if (GetEnvironmentVariableA("TAV_PROBE_LOG", g_out, sizeof g_out) == 0 ||
             g_out[0] == 0) {
    lstrcpynA(g_out, exe, sizeof g_out);
    char* slash = strrchr(g_out, '\\');
    lstrcpyA(slash != nullptr ? slash + 1 : g_out, "probe.log");
  }

  char cwd[MAX_PATH * 2] = "";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  char sfxname[MAX_PATH * 2] = "";
  const DWORD sfxLength = GetEnvironmentVariableA("sfxname", sfxname, sizeof sfxname);

  Append("start", "1");
  Append("cmdline", cmdline);
  Append("cwd", cwd);
  Append("exe", exe);
  Append("sfxname", sfxname);
  Append("sfxname_set", sfxLength != 0 ? "1" : "0");
  if (const char* look = Option(cmdline, "--look=", option, sizeof option)) {
    // Whether a file or folder of that name (relative to the current
    // folder) exists when the program starts.
    const bool exists = GetFileAttributesA(look) != INVALID_FILE_ATTRIBUTES;
    char line[MAX_PATH * 2 + 8];
    snprintf(line, sizeof line, "%s:%d", look, exists ? 1 : 0);
    Append("look", line);
  }

  if (Option(cmdline, "--sleep=", option, sizeof option)) Sleep(strtoul(option, nullptr, 10));
  AppendNumber("done", 1);
  int code = 0;
  if (Option(cmdline, "--exit=", option, sizeof option)) code = atoi(option);
  return code;
}
