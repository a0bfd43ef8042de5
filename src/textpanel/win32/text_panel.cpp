/*
 * Shows a text in a dialog through an embedded browser, or as plain text in the dialog's own
 * control when the browser cannot show it. ShowText initialises OLE once, hides the control and
 * creates a child panel window over it. That window's WM_CREATE embeds and activates the browser
 * and loads the document from BuildDocument through a memory stream. WM_SIZE keeps the browser's
 * rectangle in step, and WM_DESTROY tears the browser down. If there is no HTML engine or no
 * document loaded, the panel window is removed and the control shows PanelPlainText's output
 * instead.
 */
#include "textpanel/win32/text_panel.h"

#include <commctrl.h>


#include "textpanel/html_document.h"
#include "textpanel/html_text.h"
#include "textpanel/win32/browser_site.h"
#include "textpanel/win32/com_ids.h"
#include "util/memory.h"
#include "util/nt_version.h"

namespace {

constexpr char kPanelClassName[] = "TavHtmlClassName";
constexpr UINT kPanelClassStyle = CS_DBLCLKS | CS_OWNDC | CS_SAVEBITS;
// LoadStream waits at most 10 seconds for the document object. When no message is pending, it
// sleeps up to 50 ms per round.
constexpr DWORD kDocumentWaitMs = 10000;
constexpr DWORD kIdleWaitMs = 50;

// Whether the system has an HTML engine: its document object can be made.
// A browser object may exist without one (it never delivers a document),
// so the engine itself is asked, once per process: -1 not yet known.
int g_htmlEngine = -1;

// A failed probe is cached too, so later panels skip the browser at once without trying again.
bool HtmlEngineAvailable() {
  if (g_htmlEngine < 0) {
    void* document = nullptr;
    g_htmlEngine = SUCCEEDED(CoCreateInstance(com_ids::kHtmlDocument, nullptr, CLSCTX_INPROC_SERVER,
                                              com_ids::kUnknown, &document)) &&
                   document != nullptr;
    if (document != nullptr) static_cast<IUnknown*>(document)->Release();
  }
  return g_htmlEngine != 0;
}

LRESULT CALLBACK PanelWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Stores the TextPanel passed as the last argument of CreateWindowExA. WM_NCCREATE comes
    // before WM_CREATE, so the later cases can find the panel; any message before it reads null
    // and is ignored.
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
      SetWindowLongPtrA(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      break;
    }
    case WM_CREATE: {
      auto* panel = reinterpret_cast<TextPanel*>(GetWindowLongPtrA(window, GWLP_USERDATA));
      // CreateBrowser runs inside ShowText's CreateWindowExA call. By the time that call returns,
      // documentLoaded tells ShowText whether the load worked.
      if (panel != nullptr) CreateBrowser(panel, window);
      break;
    }
    case WM_SIZE: {
      auto* panel = reinterpret_cast<TextPanel*>(GetWindowLongPtrA(window, GWLP_USERDATA));
      if (panel != nullptr) ResizeBrowser(panel, LOWORD(lParam), HIWORD(lParam));
      break;
    }
    case WM_DESTROY: {
      auto* panel = reinterpret_cast<TextPanel*>(GetWindowLongPtrA(window, GWLP_USERDATA));
      if (panel != nullptr) DestroyBrowser(panel);
      break;
    }
  }
  // Handled messages go on to DefWindowProcA as well. For WM_NCCREATE it returns TRUE, so window
  // creation continues.
  return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterPanelClass(HINSTANCE instance) {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = kPanelClassStyle;
  windowClass.lpfnWndProc = PanelWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  windowClass.lpszClassName = kPanelClassName;
  // ShowText calls this on every show, so a second registration fails and that failure is ignored.
  RegisterClassExA(&windowClass);  // already registered is fine
}

template <typename Interface>
Interface* Query(IUnknown* object, const GUID& iid) {
  void* out = nullptr;
  if (object == nullptr || FAILED(object->QueryInterface(iid, &out))) return nullptr;
  return static_cast<Interface*>(out);
}

// The site keeps the reference from CoCreateInstance. Any failure returns quietly, and later steps
// then find no control or no interface and do nothing.
void Embed(BrowserSite* site) {
  CLSID classId;
  wchar_t progId[] = L"Shell.Explorer";
  if (FAILED(CLSIDFromString(progId, &classId))) return;
  void* control = nullptr;
  if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                              com_ids::kUnknown, &control)) ||
      control == nullptr) {
    return;
  }
  site->SetControl(static_cast<IUnknown*>(control));
  if (auto* object = Query<IOleObject>(site->control(), com_ids::kOleObject)) {
    object->SetClientSite(static_cast<IOleClientSite*>(site));
    object->Release();
  }
  if (auto* persist = Query<IPersistStreamInit>(site->control(), com_ids::kPersistStreamInit)) {
    persist->InitNew();
    persist->Release();
  }
}

// Runs the verbs in order with the site's current bounds. Their results are ignored.
void DoVerbs(BrowserSite* site, HWND window, const LONG* verbs, int count) {
  auto* object = Query<IOleObject>(site->control(), com_ids::kOleObject);
  if (object == nullptr) return;
  RECT bounds = site->bounds();
  for (int i = 0; i < count; ++i) {
    object->DoVerb(verbs[i], nullptr, static_cast<IOleClientSite*>(site), 0, window, &bounds);
  }
  object->Release();
}

// Closes without saving and detaches the site, then deactivates in place. Last, it takes the
// site's browser reference and drops it, so the site's destructor has nothing left to release.
void Unembed(BrowserSite* site) {
  if (auto* object = Query<IOleObject>(site->control(), com_ids::kOleObject)) {
    object->Close(OLECLOSE_NOSAVE);
    object->SetClientSite(nullptr);
    object->Release();
  }
  if (auto* inPlace = Query<IOleInPlaceObject>(site->control(), com_ids::kOleInPlaceObject)) {
    inPlace->UIDeactivate();
    inPlace->InPlaceDeactivate();
    inPlace->Release();
  }
  if (IUnknown* control = site->TakeControl()) control->Release();
}

// "about:blank" laid out as a BSTR: the byte length in front of the
// characters, a zero after them.
struct BlankAddress {
  // The byte count of the text without its terminator, as a BSTR's length prefix holds it: 11
  // characters times 2 bytes gives 22.
  UINT32 byteLength;
  wchar_t characters[12];
};
BlankAddress g_blankAddress = {11 * sizeof(wchar_t), L"about:blank"};

// Fixed global memory, whose handle is also its pointer, so the block from BuildDocument can go
// straight to CreateStreamOnHGlobal as an HGLOBAL.
void* GlobalZeroedBlock(size_t size) { return GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size); }

DocumentEncoding SystemDocumentEncoding() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof(version);
  // If the version cannot be read, UTF-8 is assumed.
  if (!GetVersionExA(&version)) return DocumentEncoding::kUtf8;
  return DocumentEncodingFor(version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS,
                             version.dwBuildNumber);
}

}  // namespace

// Counts the lone LFs first, then copies the text and puts a CR before each one. For example,
// "a\nb\r\nc" has 6 characters and 1 lone LF, which needs 8 bytes and gives "a\r\nb\r\nc".
void ShowPlainText(HWND control, const char* text) {
  // Without a browser the control shows what the browser would: tags removed,
  // lines broken where it would break them. Edit controls break lines only at
  // CR LF.
  char* plain = PanelPlainText(text);
  if (plain == nullptr) return;
  size_t extra = 0, length = 0;
  for (; plain[length] != '\0'; ++length) {
    if (plain[length] == '\n' && (length == 0 || plain[length - 1] != '\r')) ++extra;
  }
  char* converted = static_cast<char*>(AllocChecked(length + extra + 1));
  char* out = converted;
  for (size_t i = 0; i < length; ++i) {
    if (plain[i] == '\n' && (i == 0 || plain[i - 1] != '\r')) *out++ = '\r';
    *out++ = plain[i];
  }
  *out = '\0';
  SetWindowTextA(control, converted);
  FreeMemory(converted);
  FreeMemory(plain);
}

void InitTextPanel(TextPanel* panel) { *panel = TextPanel{}; }

// The window is destroyed first; its WM_DESTROY releases the browser while OLE is still
// initialised, and only then is OLE uninitialised.
void FreeTextPanel(TextPanel* panel) {
  RemovePanelWindow(panel);
  if (panel->oleInitialized) OleUninitialize();
  *panel = TextPanel{};
}

void CreateBrowser(TextPanel* panel, HWND window) {
  uint32_t ntMajor = NtMajorVersion();
  // On these systems no site or browser is made, documentLoaded stays false, and ShowText falls
  // back to plain text.
  if (ntMajor >= 1 && ntMajor <= 4) return;  // no browser on NT 3 and 4
  panel->window = window;
  auto* site = new BrowserSite(window);
  // BrowserSite's operator new returns null on failure instead of throwing, so this check can
  // catch it.
  if (site == nullptr) return;
  // The panel owns the site's initial reference, and DestroyBrowser releases it.
  panel->site = site;
  Embed(site);
  const LONG activate[] = {OLEIVERB_INPLACEACTIVATE, OLEIVERB_SHOW};
  // In-place activation and showing come first; UI activation follows as a separate step.
  DoVerbs(site, window, activate, 2);
  const LONG uiActivate[] = {OLEIVERB_UIACTIVATE};
  DoVerbs(site, window, uiActivate, 1);
  if (IUnknown* control = site->control()) {
    control->AddRef();
    // The query's own reference is what panel->browser keeps, and DestroyBrowser releases it.
    panel->browser = Query<IWebBrowser2>(control, com_ids::kWebBrowser2);
    if (panel->browser != nullptr) panel->browser->put_Offline(1);
    control->Release();
  }
  // ShowText sets panel->text only around its CreateWindowExA call; at any other time it is null
  // and LoadDocument returns at once.
  LoadDocument(panel, panel->text);
}

void LoadDocument(TextPanel* panel, const char* text) {
  if (panel->browser == nullptr || text == nullptr) return;
  // Navigating to about:blank creates the document object that LoadStream waits for. The four
  // zeroed VARIANTs are empty optional arguments.
  VARIANT empty[4] = {};
  panel->browser->Navigate(g_blankAddress.characters, &empty[0], &empty[1], &empty[2],
                           &empty[3]);
  char* block = BuildDocument(text, SystemDocumentEncoding(), GlobalZeroedBlock);
  if (block == nullptr) return;
  IStream* stream = nullptr;
  // With fDeleteOnRelease TRUE, the stream takes the block and frees it when its last reference
  // goes.
  if (FAILED(CreateStreamOnHGlobal(static_cast<HGLOBAL>(block), TRUE, &stream)) ||
      stream == nullptr) {
    GlobalFree(static_cast<HGLOBAL>(block));  // the stream never took it
    return;
  }
  // ShowText checks this after window creation to decide whether to fall back.
  panel->documentLoaded = LoadStream(panel->browser, stream);
  stream->Release();
}

// Pumps messages while it waits, because the document arrives through them. The wait is measured
// with unsigned DWORD subtraction, which stays right even when the tick count wraps.
bool LoadStream(IWebBrowser2* browser, IStream* stream) {
  DWORD start = GetTickCount();
  IDispatch* document = nullptr;
  for (;;) {
    document = nullptr;
    if (SUCCEEDED(browser->get_Document(&document)) && document != nullptr) break;
    if (GetTickCount() - start > kDocumentWaitMs) return false;
    MSG message;
    // PeekMessageA only checks the queue; GetMessageA then removes the message, which is
    // dispatched only if GetMessageA returns more than zero.
    if (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) &&
        GetMessageA(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    } else {
      // The document arrives through messages; sleep until one comes
      // rather than spin a core for the whole wait.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, kIdleWaitMs, QS_ALLINPUT);
    }
  }
  bool loaded = false;
  if (auto* persist = Query<IPersistStreamInit>(document, com_ids::kPersistStreamInit)) {
    // InitNew and then Load replace the blank document with the contents of the stream.
    loaded = SUCCEEDED(persist->InitNew()) && SUCCEEDED(persist->Load(stream));
    persist->Release();
  }
  document->Release();
  return loaded;
}

void ResizeBrowser(TextPanel* panel, int width, int height) {
  if (panel->site == nullptr) return;
  // The new size is stored even when the browser has no in-place object, so later verbs use the
  // current size.
  panel->site->SetBounds(width, height);
  auto* inPlace = Query<IOleInPlaceObject>(panel->site->control(), com_ids::kOleInPlaceObject);
  if (inPlace == nullptr) return;
  RECT bounds = panel->site->bounds();
  inPlace->SetObjectRects(&bounds, &bounds);
  inPlace->Release();
}

// The panel's browser pointer is dropped first. The site then unembeds the control and drops its
// own reference.
void DestroyBrowser(TextPanel* panel) {
  if (panel->browser != nullptr) {
    panel->browser->Release();
    panel->browser = nullptr;
  }
  if (panel->site != nullptr) {
    Unembed(panel->site);
    panel->site->Release();
    panel->site = nullptr;
  }
}

void RemovePanelWindow(TextPanel* panel) {
  // DestroyWindow sends WM_DESTROY, which releases the browser through DestroyBrowser.
  if (panel->window != nullptr) DestroyWindow(panel->window);
  panel->window = nullptr;
}

void ShowText(TextPanel* panel, HINSTANCE instance, HWND control, const char* text) {
  if (control == nullptr || text == nullptr) return;
  // Happens once per panel; FreeTextPanel undoes it.
  if (!panel->oleInitialized) {
    OleInitialize(nullptr);
    InitCommonControls();
    panel->oleInitialized = true;
  }
  // Reset before window creation, because only LoadDocument, running inside CreateWindowExA, sets
  // it.
  panel->documentLoaded = false;
  ShowWindow(control, SW_HIDE);
  RegisterPanelClass(instance);
  panel->instance = instance;
  if (!HtmlEngineAvailable()) {
    // No document would ever come: the plain text shows at once, not after
    // the whole wait.
    RemovePanelWindow(panel);
    ShowWindow(control, SW_SHOW);
    ShowPlainText(control, text);
    return;
  }
  panel->text = text;
  HWND parent = GetParent(control);
  RECT r;
  GetWindowRect(control, &r);
  // Maps both corners of the rectangle, as two POINTs, from screen coordinates to the parent's
  // client coordinates.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  RemovePanelWindow(panel);
  // Inset one pixel at left and right: a control spanning x 10 to 210 gives a panel at x 11 with
  // width 198.
  panel->window = CreateWindowExA(0, kPanelClassName, "", WS_CHILD, r.left + 1, r.top,
                                  (r.right - r.left) - 2, r.bottom - r.top, parent, nullptr,
                                  instance, panel);
  if (panel->window != nullptr) {
    ShowWindow(panel->window, SW_SHOW);
    UpdateWindow(panel->window);
  }
  // This also covers a failed window creation, NT 3 and 4, and a browser that never delivered a
  // document.
  if (!panel->documentLoaded) {
    RemovePanelWindow(panel);
    ShowWindow(control, SW_SHOW);
    ShowPlainText(control, text);
  }
  // The pointer belongs to the caller and is not kept past this call.
  panel->text = nullptr;
}
