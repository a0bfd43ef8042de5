// The text panel in real dialogs. The test systems have no HTML engine, so
// every text ends up in the dialog's own control as plain text; where the
// browser object itself can be made (Wine has one without an engine), its
// window is seen to follow the panel's size.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "res/dialog_ids.h"
#include "textpanel/win32/browser_site.h"
#include "textpanel/win32/text_panel.h"

namespace {

INT_PTR CALLBACK InertProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

std::string TextOf(HWND window) {
  char text[1024] = {};
  GetWindowTextA(window, text, sizeof(text));
  return text;
}

class TextPanelTest : public testing::Test {
 protected:
  void SetUp() override {
    InitTextPanel(&panel_);
    dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), "LICENSEDLG", nullptr, InertProc, 0);
    ASSERT_NE(nullptr, dialog_);
    control_ = GetDlgItem(dialog_, IDC_LICENSE_TEXT);
    ASSERT_NE(nullptr, control_);
  }
  void TearDown() override {
    if (dialog_ != nullptr) DestroyWindow(dialog_);
    FreeTextPanel(&panel_);
  }
  void Show(const char* text) { ShowText(&panel_, GetModuleHandleA(nullptr), control_, text); }
  // A panel window made directly (its class registered by a shown text),
  // with no text to load: the browser object is embedded and in place where
  // the system has one, and no document wait follows. Resizing the panel
  // reaches the browser's own window. Without a browser window there is
  // nothing to observe.
  void ExpectBrowserWindowFollowsThePanelSize() {
    HWND window = CreateWindowExA(0, "TavHtmlClassName", "", WS_CHILD | WS_VISIBLE, 10, 10, 120,
                                  60, dialog_, nullptr, GetModuleHandleA(nullptr), &panel_);
    ASSERT_NE(nullptr, window);
    ASSERT_EQ(window, panel_.window);
    HWND browser = GetWindow(window, GW_CHILD);
    if (panel_.site != nullptr && browser != nullptr) {
      const struct {
        int width, height;
      } sizes[] = {{300, 140}, {80, 200}};
      for (const auto& size : sizes) {
        SetWindowPos(window, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_EQ(size.width, panel_.site->bounds().right);
        EXPECT_EQ(size.height, panel_.site->bounds().bottom);
        RECT shown;
        GetWindowRect(browser, &shown);
        EXPECT_EQ(size.width, shown.right - shown.left) << size.width << "x" << size.height;
        EXPECT_EQ(size.height, shown.bottom - shown.top) << size.width << "x" << size.height;
      }
    } else {
      printf("no browser object in place: the panel's resizing not observed\n");
    }
    DestroyWindow(window);
    EXPECT_EQ(nullptr, panel_.site);
    EXPECT_EQ(nullptr, panel_.browser);
    panel_.window = nullptr;
  }
  TextPanel panel_;
  HWND dialog_ = nullptr;
  HWND control_ = nullptr;
};

bool Visible(HWND window) { return (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0; }

// One test for the whole life of a panel: each text shown falls back to the
// plain text, as the test systems have no HTML engine.
TEST_F(TextPanelTest, WithoutDocumentTheControlShowsPlainTextAndTheBrowserFollowsThePanel) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"<p>Terms</p><b>Bold</b> and <i>more</i><br>next line",
       "Terms\r\n\r\nBold and more\r\nnext line"},
      {"Plain text", "Plain text"},
  };
  for (const Case& c : cases) {
    // The test systems have no HTML engine: the plain text comes at once,
    // without the wait for a document that a slow engine is given.
    const DWORD start = GetTickCount();
    Show(c.text);
    EXPECT_LT(GetTickCount() - start, 5000u) << c.text;
    EXPECT_EQ(c.shown, TextOf(control_)) << c.text;
    EXPECT_TRUE(Visible(control_)) << c.text;
    EXPECT_EQ(nullptr, panel_.window) << c.text;
    EXPECT_FALSE(panel_.documentLoaded) << c.text;
    EXPECT_EQ(nullptr, panel_.browser) << c.text;
    EXPECT_EQ(nullptr, panel_.site) << c.text;
    EXPECT_EQ(nullptr, panel_.text) << c.text;  // the caller's text is not kept
  }
  EXPECT_TRUE(panel_.oleInitialized);
  EXPECT_EQ(GetModuleHandleA(nullptr), panel_.instance);

  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "TavHtmlClassName", &windowClass));
  EXPECT_EQ(0x828u, windowClass.style);
  EXPECT_EQ(0, windowClass.cbClsExtra);
  EXPECT_EQ(0, windowClass.cbWndExtra);
  EXPECT_EQ(nullptr, windowClass.hIcon);

  ExpectBrowserWindowFollowsThePanelSize();

  RemovePanelWindow(&panel_);
  EXPECT_EQ(nullptr, panel_.window);
  EXPECT_TRUE(Visible(control_));
  EXPECT_EQ("Plain text", TextOf(control_));

  FreeTextPanel(&panel_);
  EXPECT_FALSE(panel_.oleInitialized);
  EXPECT_EQ(nullptr, panel_.instance);
}

}  // namespace
