/*
 * Implements the one COM object that hosts the embedded browser. QueryInterface hands out its
 * client-site, in-place-site, frame and dispatch faces, and all of them share one reference count;
 * the last Release deletes the object. It holds the browser's IUnknown until the destructor
 * releases it or TakeControl hands it back. When the browser asks where to draw, it reports the
 * host window and that window's client area. Most other calls are accepted with S_OK or declined
 * with E_NOTIMPL, and every ambient property is left to the browser.
 */
#include "textpanel/win32/browser_site.h"

#include "textpanel/win32/com_ids.h"

// control_ is non-null only if TakeControl has not already handed the reference away, so the
// browser reference is released once.
BrowserSite::~BrowserSite() {
  if (control_ != nullptr) control_->Release();
}

// The caller receives the site's reference, and control_ is cleared so that the destructor no
// longer releases it.
IUnknown* BrowserSite::TakeControl() {
  IUnknown* control = control_;
  control_ = nullptr;
  return control;
}

// bounds_ is the rectangle that DoVerbs and ResizeBrowser pass to the browser. Its origin is the
// panel window's top left corner.
void BrowserSite::SetBounds(int width, int height) { bounds_ = {0, 0, width, height}; }

// IUnknown is answered with the client-site pointer, the same one on every request, so identity
// checks made through IUnknown agree across all four faces.
STDMETHODIMP BrowserSite::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (IsEqualGUID(iid, com_ids::kUnknown) || IsEqualGUID(iid, com_ids::kOleClientSite)) {
    *out = static_cast<IOleClientSite*>(this);
  } else if (IsEqualGUID(iid, com_ids::kOleInPlaceSite)) {
    *out = static_cast<IOleInPlaceSite*>(this);
  } else if (IsEqualGUID(iid, com_ids::kOleInPlaceFrame)) {
    *out = static_cast<IOleInPlaceFrame*>(this);
  } else if (IsEqualGUID(iid, com_ids::kDispatch)) {
    *out = static_cast<IDispatch*>(this);
  } else {
    *out = nullptr;
    // *out was cleared above, so a caller never sees a stale pointer.
    return E_NOINTERFACE;
  }
  // Every successful query adds a reference that the caller must release.
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) BrowserSite::AddRef() { return static_cast<ULONG>(++refCount_); }

STDMETHODIMP_(ULONG) BrowserSite::Release() {
  // The new count is kept in a local because the member no longer exists after delete this.
  LONG count = --refCount_;
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

STDMETHODIMP BrowserSite::SaveObject() { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::GetMoniker(DWORD, DWORD, IMoniker**) { return E_NOTIMPL; }

STDMETHODIMP BrowserSite::GetContainer(IOleContainer** container) {
  // Callers that check the pointer rather than the result must not see junk.
  if (container != nullptr) *container = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP BrowserSite::ShowObject() { return S_OK; }
STDMETHODIMP BrowserSite::OnShowWindow(BOOL) { return S_OK; }
STDMETHODIMP BrowserSite::RequestNewObjectLayout() { return E_NOTIMPL; }

STDMETHODIMP BrowserSite::GetWindow(HWND* window) {
  // A window that no longer exists gives S_FALSE before the output pointer is checked or written.
  if (!IsWindow(window_)) return S_FALSE;
  if (window == nullptr) return E_POINTER;
  *window = window_;
  return S_OK;
}

STDMETHODIMP BrowserSite::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

STDMETHODIMP BrowserSite::CanInPlaceActivate() { return S_OK; }
STDMETHODIMP BrowserSite::OnInPlaceActivate() { return S_OK; }
STDMETHODIMP BrowserSite::OnUIActivate() { return S_OK; }

// Hands out the site itself as the frame, with a reference the caller must release, and no
// separate document window. Position and clip are both the host window's whole client area.
STDMETHODIMP BrowserSite::GetWindowContext(IOleInPlaceFrame** frame,
                                           IOleInPlaceUIWindow** document, LPRECT position,
                                           LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) {
  if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr ||
      frameInfo == nullptr) {
    return E_POINTER;
  }
  *frame = static_cast<IOleInPlaceFrame*>(this);
  AddRef();
  *document = nullptr;
  RECT client = {0, 0, 0, 0};
  // If GetClientRect fails, client stays all zero and the rectangles come out empty.
  GetClientRect(window_, &client);
  *position = {0, 0, client.right - client.left, client.bottom - client.top};
  *clip = *position;
  // A null haccel with zero entries means the frame offers no accelerator table.
  frameInfo->cb = sizeof(OLEINPLACEFRAMEINFO);
  frameInfo->fMDIApp = FALSE;
  frameInfo->hwndFrame = window_;
  frameInfo->haccel = nullptr;
  frameInfo->cAccelEntries = 0;
  return S_OK;
}

STDMETHODIMP BrowserSite::Scroll(SIZE) { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::OnUIDeactivate(BOOL) { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::OnInPlaceDeactivate() { return S_OK; }
STDMETHODIMP BrowserSite::DiscardUndoState() { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::DeactivateAndUndo() { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::OnPosRectChange(LPCRECT) { return S_OK; }

STDMETHODIMP BrowserSite::GetBorder(LPRECT) { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::RequestBorderSpace(LPCBORDERWIDTHS) { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::SetBorderSpace(LPCBORDERWIDTHS) { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) {
  return E_NOTIMPL;
}

STDMETHODIMP BrowserSite::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::SetMenu(HMENU, HOLEMENU, HWND) { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::RemoveMenus(HMENU) { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::SetStatusText(LPCOLESTR) { return S_OK; }
STDMETHODIMP BrowserSite::EnableModeless(BOOL) { return E_NOTIMPL; }
// The frame has no accelerators of its own; the keystroke counts as handled.
STDMETHODIMP BrowserSite::TranslateAccelerator(LPMSG, WORD) { return S_OK; }

STDMETHODIMP BrowserSite::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

// Every name is reported unknown. Only the first id slot is written, with DISPID_UNKNOWN.
STDMETHODIMP BrowserSite::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) {
  if (ids != nullptr && count > 0) ids[0] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

// Every ambient property takes the browser's default.
STDMETHODIMP BrowserSite::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                 EXCEPINFO*, UINT*) {
  return DISP_E_MEMBERNOTFOUND;
}
