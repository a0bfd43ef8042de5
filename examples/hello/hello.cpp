// The program the example installers start after extracting: it says where
// it runs and which installer started it, then ends when its box is closed.
#include <windows.h>

#include <cstdio>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char folder[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof folder, folder);
  char installer[MAX_PATH] = "(not started by an installer)";
  GetEnvironmentVariableA("sfxname", installer, sizeof installer);
  char text[3 * MAX_PATH];
  snprintf(text, sizeof text,
           "The Tav example program runs in\n%s\n\nIt was started by\n%s\n\nArguments: %s",
           folder, installer, GetCommandLineA());
  MessageBoxA(nullptr, text, "Tav example program", MB_OK | MB_ICONINFORMATION);
  return 0;
}
