// A DialogPort for tests of the script and its actions alone: every window
// call is recorded as one line of text and questions get a set answer. It
// plays no run (the whole-run fake is recording_dialogs.h).
#pragma once

#include <string>
#include <vector>

#include "shell/dialog_port.h"

class ScriptDialogs : public DialogPort {
 public:
  // Installing in the constructor means the port is in place before any code under test asks for
  // dialogs, and the destructor removes it by installing null.
  ScriptDialogs() { InstallDialogs(this); }
  ~ScriptDialogs() override { InstallDialogs(nullptr); }
  // Copying is deleted because every instance installs itself and uninstalls with null when
  // destroyed, so a destroyed copy would remove the port while the original still lives.
  ScriptDialogs(const ScriptDialogs&) = delete;
  ScriptDialogs& operator=(const ScriptDialogs&) = delete;

  // The fixed handles are never dereferenced; they only let Name tell the two windows apart in the
  // recorded lines.
  static DialogWindow StartWindow() { return reinterpret_cast<DialogWindow>(0x5747); }
  static DialogWindow LicenseWindow() { return reinterpret_cast<DialogWindow>(0x11CE); }

  // Returned by AskYesNo; a test sets it to false to decline the question.
  bool yesNoAnswer = true;
  // Returned by IsShown and updated by Show, so a sequence of hide and show calls reads back
  // consistently.
  bool shown = true;
  // One entry per recorded call in call order, for example "SetTitle(start,Setup of X)", so tests
  // compare whole vectors.
  std::vector<std::string> calls;

  void RunStartDialog() override { calls.push_back("RunStartDialog"); }
  // Always answers 1 and opens no window.
  int RunLicenseDialog(DialogWindow) override {
    calls.push_back("RunLicenseDialog");
    return 1;
  }
  void EndDialog(DialogWindow window, int result) override {
    calls.push_back("EndDialog(" + Name(window) + "," + std::to_string(result) + ")");
  }
  void SetTitle(DialogWindow window, const char* text) override {
    calls.push_back("SetTitle(" + Name(window) + "," + text + ")");
  }
  void SetControlText(DialogWindow window, int control, const char* text) override {
    calls.push_back("SetControlText(" + Name(window) + "," + std::to_string(control) + "," + text +
                    ")");
  }
  // Records nothing and hands back an empty string; the terminator is written only when size is
  // positive, so a zero-sized buffer is left untouched.
  void GetControlText(DialogWindow, int, char* out, int size) override {
    if (size > 0) out[0] = 0;
  }
  void EnableControl(DialogWindow window, int control, bool enable) override {
    calls.push_back("EnableControl(" + Name(window) + "," + std::to_string(control) + "," +
                    (enable ? "1" : "0") + ")");
  }
  void AddDestinationChoice(DialogWindow window, const char* text) override {
    calls.push_back("AddDestinationChoice(" + Name(window) + "," + text + ")");
  }
  // Only the window is logged, not the panel text.
  void ShowPanelText(DialogWindow window, const char*) override {
    calls.push_back("ShowPanelText(" + Name(window) + ")");
  }
  void ClearPanelForLog(DialogWindow window) override {
    calls.push_back("ClearPanelForLog(" + Name(window) + ")");
  }
  void PressInstall(DialogWindow window, bool now) override {
    calls.push_back("PressInstall(" + Name(window) + (now ? ",now)" : ",posted)"));
  }
  bool IsShown(DialogWindow) override { return shown; }
  void Show(DialogWindow window, bool show) override {
    calls.push_back("Show(" + Name(window) + (show ? ",1)" : ",0)"));
    shown = show;
  }
  bool AskYesNo(DialogWindow owner, const char* question, const char* title) override {
    calls.push_back("AskYesNo(" + Name(owner) + "," + question + "," + title + ")");
    return yesNoAnswer;
  }
  void ShowError(DialogWindow owner, const char* text, const char* caption) override {
    calls.push_back("ShowError(" + Name(owner) + "," + text + "," + caption + ")");
  }

 private:
  // Null maps to "none" and any handle other than the two fixed ones maps to "?".
  static std::string Name(DialogWindow window) {
    if (window == nullptr) return "none";
    if (window == StartWindow()) return "start";
    if (window == LicenseWindow()) return "license";
    return "?";
  }
};
