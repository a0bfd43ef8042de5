// Dialogs for tests: every call is recorded as one line of text, controls
// keep their texts, and the user's answers come from fields the test sets.
// RunStartDialog plays a user: it initialises the dialog, then presses
// Install or Cancel (userAction) unless the dialog has already ended, and
// runs posted Install presses as the dialog would once shown.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/dialog_port.h"
#include "shell/run_sequence.h"

// The constructor registers this object with InstallDialogs and the destructor registers nullptr,
// so when two instances overlap, destroying either one leaves no dialogs installed.
class RecordingDialogs : public DialogPort {
 public:
  // kInstall makes up to maxPresses Install presses; kCancel presses Cancel once and makes no
  // Install press; kNothing leaves the dialog initialised and shown but untouched.
  enum class UserAction { kInstall, kCancel, kNothing };

  RecordingDialogs() { InstallDialogs(this); }
  ~RecordingDialogs() override { InstallDialogs(nullptr); }

  // The user's part.
  UserAction userAction = UserAction::kInstall;
  // RunLicenseDialog returns this value unchanged, after onLicense has run.
  int licenseAnswer = 1;              // 1 Accept, 0 Decline
  bool yesNoAnswer = true;            // answer to every AskYesNo
  std::function<void()> onLicense;    // runs inside the license dialog
  // Bounds the press loop of RunStartDialog, so a start dialog that never ends still returns;
  // presses posted during a press are not counted against it.
  int maxPresses = 4;                 // Install presses the fake user makes at most

  // What happened.
  std::vector<std::string> calls;
  // GetControlText reads back from here, so a text set through SetControlText can be read again;
  // texts set on other windows are logged but not kept.
  std::map<int, std::string> controlTexts;  // of the start dialog
  std::map<int, bool> enabled;
  std::vector<std::string> choices;         // destination drop-down entries
  std::string title, licenseTitle, panelText;
  bool startEnded = false, licenseShown = false, shown = false;
  int startResult = -1;

  // Fixed handles that are only compared and never dereferenced; Name turns them into the labels
  // used in the recorded lines.
  static DialogWindow StartWindow() { return reinterpret_cast<DialogWindow>(0x5747); }
  static DialogWindow LicenseWindow() { return reinterpret_cast<DialogWindow>(0x11CE); }

  // Each run clears startEnded, so a test can run it again; presses posted during initialisation
  // run before the dialog counts as shown, and an EndDialog among them skips the user's part.
  void RunStartDialog() override {
    calls.push_back("RunStartDialog");
    startEnded = false;
    OnStartDialogInit(StartWindow());
    RunPosted();
    if (startEnded) return;
    shown = true;
    if (userAction == UserAction::kCancel) OnCancel(StartWindow());
    // After each press, the presses it posted run before the next press, and the loop stops as
    // soon as EndDialog closes the start window.
    for (int i = 0; i < maxPresses && !startEnded && userAction == UserAction::kInstall; ++i) {
      OnInstall(StartWindow());
      RunPosted();
    }
  }
  int RunLicenseDialog(DialogWindow owner) override {
    calls.push_back(owner == StartWindow() ? "RunLicenseDialog(start)" : "RunLicenseDialog(?)");
    // The hook runs before licenseShown is set, so on the first call it still sees false.
    if (onLicense) onLicense();
    licenseShown = true;
    return licenseAnswer;
  }
  void EndDialog(DialogWindow window, int result) override {
    calls.push_back("EndDialog(" + Name(window) + "," + std::to_string(result) + ")");
    // Only ending the start window stops RunStartDialog and RunPosted; ending the license window
    // is only logged.
    if (window == StartWindow()) {
      startEnded = true;
      startResult = result;
    }
  }
  void SetTitle(DialogWindow window, const char* text) override {
    calls.push_back("SetTitle(" + Name(window) + "," + text + ")");
    (window == LicenseWindow() ? licenseTitle : title) = text;
  }
  void SetControlText(DialogWindow window, int control, const char* text) override {
    calls.push_back("SetControlText(" + Name(window) + "," + std::to_string(control) + "," + text +
                    ")");
    if (window == StartWindow()) controlTexts[control] = text;
  }
  void GetControlText(DialogWindow window, int control, char* out, int size) override {
    // operator[] inserts an empty entry for a control that was never set, so reading also adds
    // keys to controlTexts.
    std::string text = window == StartWindow() ? controlTexts[control] : std::string();
    if (size <= 0) return;
    // Copies at most size-1 bytes and always terminates: with size 4 and text abcdef the buffer
    // gets abc.
    size_t n = text.size() < static_cast<size_t>(size - 1) ? text.size() : size - 1;
    text.copy(out, n);
    out[n] = '\0';
  }
  void EnableControl(DialogWindow window, int control, bool enable) override {
    calls.push_back("EnableControl(" + Name(window) + "," + std::to_string(control) + "," +
                    (enable ? "1" : "0") + ")");
    if (window == StartWindow()) enabled[control] = enable;
  }
  void AddDestinationChoice(DialogWindow window, const char* text) override {
    calls.push_back("AddDestinationChoice(" + Name(window) + "," + text + ")");
    choices.push_back(text);
  }
  void ShowPanelText(DialogWindow window, const char* text) override {
    calls.push_back("ShowPanelText(" + Name(window) + ")");
    panelText = text;
  }
  void ClearPanelForLog(DialogWindow window) override {
    calls.push_back("ClearPanelForLog(" + Name(window) + ")");
    panelText.clear();
  }
  // A press made now runs OnInstall at once with the given window; a posted press is only counted,
  // and RunPosted later sends it to the start window, whichever window was given.
  void PressInstall(DialogWindow window, bool now) override {
    calls.push_back(std::string("PressInstall(") + Name(window) + (now ? ",now)" : ",posted)"));
    if (now) {
      OnInstall(window);
    } else {
      ++posted_;
    }
  }
  // A single flag serves every window.
  bool IsShown(DialogWindow) override { return shown; }
  void Show(DialogWindow window, bool show) override {
    calls.push_back(std::string("Show(") + Name(window) + (show ? ",1)" : ",0)"));
    shown = show;
  }
  bool AskYesNo(DialogWindow owner, const char* question, const char* title) override {
    calls.push_back("AskYesNo(" + Name(owner) + "," + question + "," + title + ")");
    return yesNoAnswer;
  }
  void ShowError(DialogWindow owner, const char* text, const char* caption) override {
    calls.push_back("ShowError(" + Name(owner) + "," + text + "," + caption + ")");
  }

  // Matches whole recorded lines exactly, e.g. EndDialog(start,1).
  bool Called(const std::string& call) const {
    for (const std::string& c : calls)
      if (c == call) return true;
    return false;
  }

 private:
  static std::string Name(DialogWindow window) {
    if (window == nullptr) return "none";
    if (window == StartWindow()) return "start";
    if (window == LicenseWindow()) return "license";
    return "?";
  }
  // Presses posted while one of these runs raise posted_ and are taken by the same loop; any left
  // when the start dialog ends stay counted for the next RunPosted.
  void RunPosted() {
    while (posted_ > 0 && !startEnded) {
      --posted_;
      OnInstall(StartWindow());
    }
  }
  int posted_ = 0;
};
