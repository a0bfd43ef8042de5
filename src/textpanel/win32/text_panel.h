// Shows the installer and license texts as HTML in an embedded browser laid
// over the dialog's text control, and falls back to plain text in the control
// itself when there is no browser or the document cannot be loaded.
#pragma once

#include <windows.h>
#include <exdisp.h>

class BrowserSite;

struct TextPanel {
  HINSTANCE instance;
  HWND window;
  BrowserSite* site;
  IWebBrowser2* browser;
  const char* text;  // borrowed for the duration of ShowText
  bool oleInitialized;
  bool documentLoaded;
};

void InitTextPanel(TextPanel* panel);
void FreeTextPanel(TextPanel* panel);

// Shows text over control (hidden while the panel covers it). The caller keeps
// ownership of text.
void ShowText(TextPanel* panel, HINSTANCE instance, HWND control, const char* text);

// The fallback: the text converted to plain text, with CR LF line breaks, as
// the control's text.
void ShowPlainText(HWND control, const char* text);

// Destroys the panel's window, and with it the browser, so that the control
// below is what the user sees.
void RemovePanelWindow(TextPanel* panel);

// The browser's life inside the panel window; exposed for the window procedure
// and the tests.
void CreateBrowser(TextPanel* panel, HWND window);
void ResizeBrowser(TextPanel* panel, int width, int height);
void DestroyBrowser(TextPanel* panel);
void LoadDocument(TextPanel* panel, const char* text);
bool LoadStream(IWebBrowser2* browser, IStream* stream);
