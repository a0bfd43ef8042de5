// Entry point of the installer module.
#include <windows.h>
// windows.h maps these two old names onto its own conversion calls.
#undef OemToAnsi
#undef AnsiToOem

#include "shell/command_line.h"
#include "shell/run_state.h"
#include "util/charset.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  InitLeadByteTable();
  CommandLineInfo commandLine;
  ParseCommandLine(GetCommandLineA(), &commandLine);
  lstrcpynA(g_run.passThroughArgs, commandLine.passThroughArgs, kMaxPath);
  if (commandLine.silent) {
    g_run.silentMode = 1;
    g_run.silentFromCommandLine = true;
  }
  GetModuleFileNameA(nullptr, g_run.moduleFileName, kMaxPath);
  SetEnvironmentVariableA("sfxname", g_run.moduleFileName);
  ExitProcess(0);
}
