// The dialog hook on real windows: a template of the module opened with and
// without a messages block; captions and control texts translated, the
// dialog and its controls scaled by the size entry, the layout mirrored.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "res/dialog_ids.h"
#include "ui/message_block.h"
#include "ui/messages.h"
#include "ui/win32/localize.h"

namespace {

INT_PTR CALLBACK HookedRenameProc(HWND window, UINT message, WPARAM, LPARAM) {
  DialogHook(window, message, "RENAMEDLG");
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

std::string TextOf(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof(text));
  return text;
}

std::string Entry(const char* context, const char* english, const char* value) {
  char key[9];
  FormatMessageKey(MessageKey(kKindDialog, context, english), key);
  return std::string(key) + "=\"" + value + "\"\r\n";
}

class LocalizedDialog : public testing::Test {
 protected:
  void TearDown() override {
    if (dialog_ != nullptr) DestroyWindow(dialog_);
    FreeMessages();
    if (!module_.empty()) DeleteFileA(module_.c_str());
  }
  void LoadBlock(const std::string& entries) {
    char folder[MAX_PATH];
    GetTempPathA(sizeof(folder), folder);
    module_ = std::string(folder) + "tav-localize-module.exe";
    std::string bytes = "MZ" + std::string("**") + "*messages**\r\n" + entries;
    HANDLE h = CreateFileA(module_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(h);
    LoadMessages(module_.c_str());
    ASSERT_TRUE(HasMessages());
  }
  HWND Open() {
    if (dialog_ != nullptr) DestroyWindow(dialog_);
    dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), "RENAMEDLG", nullptr, HookedRenameProc, 0);
    return dialog_;
  }
  HWND dialog_ = nullptr;
  std::string module_;
};

TEST_F(LocalizedDialog, TextsAreTranslatedAndSizesScaled) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(TextOf(dialog_), "Rename");
  RECT client;
  GetClientRect(dialog_, &client);
  RECT ok;
  GetWindowRect(GetDlgItem(dialog_, IDC_BUTTON_OK), &ok);

  LoadBlock(Entry("RENAMEDLG", "Rename", "Umbenennen") + Entry("RENAMEDLG", "OK", "Gut") +
            Entry("RENAMEDLG", "", "120*100") + Entry("STARTDLG", "Cancel", "Nicht hier"));
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(TextOf(dialog_), "Umbenennen");
  EXPECT_EQ(TextOf(GetDlgItem(dialog_, IDC_BUTTON_OK)), "Gut");
  EXPECT_EQ(TextOf(GetDlgItem(dialog_, IDC_BUTTON_CANCEL)), "Cancel");  // other dialog's entry
  RECT scaledClient;
  GetClientRect(dialog_, &scaledClient);
  // The outer size is taken one pixel larger than it is, so the client area
  // gains that pixel too.
  EXPECT_EQ(scaledClient.right, client.right * 120 / 100 + 1);
  EXPECT_EQ(scaledClient.bottom, client.bottom + 1);
  RECT scaledOk;
  GetWindowRect(GetDlgItem(dialog_, IDC_BUTTON_OK), &scaledOk);
  EXPECT_EQ(scaledOk.right - scaledOk.left, (ok.right - ok.left + 1) * 120 / 100);
  EXPECT_EQ(scaledOk.bottom - scaledOk.top, ok.bottom - ok.top + 1);
  EXPECT_EQ(GetWindowLongA(dialog_, GWL_EXSTYLE) & 0x400000, 0);
}

TEST_F(LocalizedDialog, LayoutEntryRtlMirrorsTheDialogLowerCaseDoesNot) {
  struct Case {
    const char* value;
    bool mirrored;
  } cases[] = {{"RTL", true}, {"rtl", false}};
  for (const Case& c : cases) {
    LoadBlock(Entry("LTR", "LTR", c.value));
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ((GetWindowLongA(dialog_, GWL_EXSTYLE) & 0x400000) != 0, c.mirrored) << c.value;
    EXPECT_FALSE(GetDialogScale("RENAMEDLG").scaled);
  }
}

TEST_F(LocalizedDialog, MirroredAndScaledControlsKeepTheirPlaceFromTheRightEdge) {
  ASSERT_NE(Open(), nullptr);
  RECT outer, ok;
  GetWindowRect(dialog_, &outer);
  GetWindowRect(GetDlgItem(dialog_, IDC_BUTTON_OK), &ok);
  const int fromLeft = ok.left - outer.left;

  LoadBlock(Entry("LTR", "LTR", "RTL") + Entry("RENAMEDLG", "", "120*100"));
  ASSERT_NE(Open(), nullptr);
  RECT mirroredOuter, mirroredOk;
  GetWindowRect(dialog_, &mirroredOuter);
  GetWindowRect(GetDlgItem(dialog_, IDC_BUTTON_OK), &mirroredOk);
  // The button stands as far from the right edge as it stood from the left
  // one, scaled; the frame is not scaled, hence the slack. Placed from the
  // left edge instead it would lose the mirroring, by a fifth of the width.
  EXPECT_NEAR(mirroredOuter.right - mirroredOk.right, fromLeft * 120 / 100, 3);
  EXPECT_EQ(mirroredOk.right - mirroredOk.left, (ok.right - ok.left + 1) * 120 / 100);
}

}  // namespace
