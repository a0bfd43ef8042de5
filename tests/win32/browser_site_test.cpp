// The browser's host object on its own: one identity behind every interface,
// one reference count, and the fixed answers the browser gets from it.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <functional>

#include "textpanel/win32/browser_site.h"
#include "textpanel/win32/com_ids.h"

namespace {

// Counts the releases the site makes of the browser object it holds.
class CountingUnknown : public IUnknown {
 public:
  // This object refuses every interface and clears the out pointer, so only AddRef and Release can
  // move its count.
  STDMETHODIMP QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++count); }
  STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--count); }
  virtual ~CountingUnknown() = default;
  // The count starts at 1, standing for the reference the test hands to the site through
  // SetControl. Reaching 0 shows that the site released it exactly once.
  LONG count = 1;
};

class BrowserSiteTest : public testing::Test {
 protected:
  // The site starts with one reference, the fixture's own; TearDown expects its release to reach
  // 0. The 300 by 120 borderless popup size is checked later against the window context.
  void SetUp() override {
    window_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 10, 20, 300, 120, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, window_);
    site_ = new BrowserSite(window_);
  }
  // This release must drop the last reference. A test that already released the site sets site_ to
  // null, and one that destroyed the window nulls window_, so neither is freed twice.
  void TearDown() override {
    if (site_ != nullptr) {
      EXPECT_EQ(0u, site_->Release());
    }
    if (window_ != nullptr) DestroyWindow(window_);
  }
  // The IOleClientSite base serves as the identity pointer. With several bases, each cast gives a
  // different address, so QueryInterface for IUnknown must return exactly this one.
  IUnknown* Primary() { return static_cast<IOleClientSite*>(site_); }
  HWND window_ = nullptr;
  BrowserSite* site_ = nullptr;
};

TEST_F(BrowserSiteTest, EveryInterfaceLeadsBackToOneIdentity) {
  IUnknown* identity = nullptr;
  // QueryInterface added a reference, so identity holds one until its release at the end of the
  // test.
  ASSERT_EQ(S_OK, Primary()->QueryInterface(com_ids::kUnknown, reinterpret_cast<void**>(&identity)));
  EXPECT_EQ(Primary(), identity);
  const GUID* answered[] = {&com_ids::kUnknown, &com_ids::kOleClientSite,
                            &com_ids::kOleInPlaceSite, &com_ids::kOleInPlaceFrame,
                            &com_ids::kDispatch};
  const void* expected[] = {Primary(), static_cast<IOleClientSite*>(site_),
                            static_cast<IOleInPlaceSite*>(site_),
                            static_cast<IOleInPlaceFrame*>(site_), static_cast<IDispatch*>(site_)};
  // The 5 is the number of entries in answered and expected, which pair up by index.
  for (size_t i = 0; i < 5; ++i) {
    IUnknown* face = nullptr;
    ASSERT_EQ(S_OK, Primary()->QueryInterface(*answered[i], reinterpret_cast<void**>(&face))) << i;
    EXPECT_EQ(expected[i], face) << i;
    // From every interface, every other one and the same identity.
    for (size_t j = 0; j < 5; ++j) {
      IUnknown* other = nullptr;
      ASSERT_EQ(S_OK, face->QueryInterface(*answered[j], reinterpret_cast<void**>(&other)));
      EXPECT_EQ(expected[j], other) << i << " " << j;
      other->Release();
    }
    face->Release();
  }
  // Every face and other pointer was released inside the loop, so only identity's reference and
  // the fixture's remain, and this release leaves 1.
  EXPECT_EQ(1u, identity->Release());
}

TEST_F(BrowserSiteTest, OtherInterfacesAndNullResultsAreRefused) {
  const GUID* refused[] = {&com_ids::kOleWindow, &com_ids::kOleInPlaceUiWindow,
                           &com_ids::kOleObject, &com_ids::kPersistStreamInit,
                           &com_ids::kWebBrowser2};
  for (const GUID* iid : refused) {
    // The out pointer starts non-null so the check below shows that a refusal writes null into it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, Primary()->QueryInterface(*iid, &out));
    EXPECT_EQ(nullptr, out);
  }
  EXPECT_EQ(E_POINTER, Primary()->QueryInterface(com_ids::kUnknown, nullptr));
  EXPECT_EQ(E_POINTER, static_cast<IDispatch*>(site_)->QueryInterface(com_ids::kDispatch, nullptr));
  // Nothing refused took a reference.
  EXPECT_EQ(2u, site_->AddRef());
  EXPECT_EQ(1u, site_->Release());
}

// Each call goes through a different base, yet every result continues one sequence: 2 to 5 going
// up, then back down to 1.
TEST_F(BrowserSiteTest, AllInterfacesShareOneCount) {
  EXPECT_EQ(2u, static_cast<IOleClientSite*>(site_)->AddRef());
  EXPECT_EQ(3u, static_cast<IOleInPlaceSite*>(site_)->AddRef());
  EXPECT_EQ(4u, static_cast<IOleInPlaceFrame*>(site_)->AddRef());
  EXPECT_EQ(5u, static_cast<IDispatch*>(site_)->AddRef());
  EXPECT_EQ(4u, static_cast<IOleClientSite*>(site_)->Release());
  EXPECT_EQ(3u, static_cast<IDispatch*>(site_)->Release());
  EXPECT_EQ(2u, static_cast<IOleInPlaceFrame*>(site_)->Release());
  EXPECT_EQ(1u, static_cast<IOleInPlaceSite*>(site_)->Release());
}

// SetControl takes over the caller's reference without adding one, so the count stays 1. An AddRef
// and Release pair on the site leaves the browser object alone, and only the site's final release
// releases it.
TEST_F(BrowserSiteTest, LastReleaseLetsGoOfTheBrowserObject) {
  CountingUnknown control;
  site_->SetControl(&control);
  EXPECT_EQ(&control, site_->control());
  site_->AddRef();
  site_->Release();
  EXPECT_EQ(1, control.count);
  EXPECT_EQ(0u, site_->Release());
  // The site reached zero here, so site_ is nulled to keep TearDown from releasing it again.
  site_ = nullptr;
  EXPECT_EQ(0, control.count);
}

// TakeControl hands back the pointer and clears the site's hold on it, moving the reference to the
// caller. The site's final release therefore leaves the count at 1.
TEST_F(BrowserSiteTest, TakenBrowserObjectIsNotReleasedAgain) {
  CountingUnknown control;
  site_->SetControl(&control);
  EXPECT_EQ(&control, site_->TakeControl());
  EXPECT_EQ(nullptr, site_->control());
  EXPECT_EQ(0u, site_->Release());
  site_ = nullptr;
  EXPECT_EQ(1, control.count);
}

TEST_F(BrowserSiteTest, FixedAnswers) {
  IOleClientSite* client = site_;
  IOleInPlaceSite* inPlace = site_;
  IOleInPlaceFrame* frame = site_;
  IDispatch* dispatch = site_;
  // container starts non-null, so the check after the loop shows that GetContainer's refusal
  // cleared it.
  IOleContainer* container = reinterpret_cast<IOleContainer*>(1);
  IMoniker* moniker = nullptr;
  RECT rect = {1, 2, 3, 4};
  BORDERWIDTHS widths = {};
  OLEMENUGROUPWIDTHS groups = {};
  MSG message = {};
  UINT count = 7;
  struct Case {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT expected;
  };
  const Case cases[] = {
      {"SaveObject", [&] { return client->SaveObject(); }, E_NOTIMPL},
      {"GetMoniker", [&] { return client->GetMoniker(0, 0, &moniker); }, E_NOTIMPL},
      {"GetContainer", [&] { return client->GetContainer(&container); }, E_NOINTERFACE},
      {"ShowObject", [&] { return client->ShowObject(); }, S_OK},
      {"OnShowWindow", [&] { return client->OnShowWindow(TRUE); }, S_OK},
      {"RequestNewObjectLayout", [&] { return client->RequestNewObjectLayout(); }, E_NOTIMPL},
      {"site ContextSensitiveHelp", [&] { return inPlace->ContextSensitiveHelp(TRUE); },
       E_NOTIMPL},
      {"frame ContextSensitiveHelp", [&] { return frame->ContextSensitiveHelp(FALSE); },
       E_NOTIMPL},
      {"CanInPlaceActivate", [&] { return inPlace->CanInPlaceActivate(); }, S_OK},
      {"OnInPlaceActivate", [&] { return inPlace->OnInPlaceActivate(); }, S_OK},
      {"OnUIActivate", [&] { return inPlace->OnUIActivate(); }, S_OK},
      {"Scroll", [&] { return inPlace->Scroll(SIZE{1, 1}); }, E_NOTIMPL},
      {"OnUIDeactivate", [&] { return inPlace->OnUIDeactivate(FALSE); }, E_NOTIMPL},
      {"OnInPlaceDeactivate", [&] { return inPlace->OnInPlaceDeactivate(); }, S_OK},
      {"DiscardUndoState", [&] { return inPlace->DiscardUndoState(); }, E_NOTIMPL},
      {"DeactivateAndUndo", [&] { return inPlace->DeactivateAndUndo(); }, E_NOTIMPL},
      {"OnPosRectChange", [&] { return inPlace->OnPosRectChange(&rect); }, S_OK},
      {"GetBorder", [&] { return frame->GetBorder(&rect); }, E_NOTIMPL},
      {"RequestBorderSpace", [&] { return frame->RequestBorderSpace(&widths); }, E_NOTIMPL},
      {"SetBorderSpace", [&] { return frame->SetBorderSpace(&widths); }, E_NOTIMPL},
      {"SetActiveObject", [&] { return frame->SetActiveObject(nullptr, nullptr); }, E_NOTIMPL},
      {"InsertMenus", [&] { return frame->InsertMenus(nullptr, &groups); }, E_NOTIMPL},
      {"SetMenu", [&] { return frame->SetMenu(nullptr, nullptr, nullptr); }, E_NOTIMPL},
      {"RemoveMenus", [&] { return frame->RemoveMenus(nullptr); }, E_NOTIMPL},
      {"SetStatusText", [&] { return frame->SetStatusText(L"status"); }, S_OK},
      {"EnableModeless", [&] { return frame->EnableModeless(TRUE); }, E_NOTIMPL},
      {"TranslateAccelerator", [&] { return frame->TranslateAccelerator(&message, 0); }, S_OK},
      {"GetTypeInfoCount", [&] { return dispatch->GetTypeInfoCount(&count); }, E_NOTIMPL},
      {"GetTypeInfo", [&] { return dispatch->GetTypeInfo(0, 0, nullptr); }, E_NOTIMPL},
      {"Invoke", [&] {
         return dispatch->Invoke(-709 /* the user-mode ambient property */, com_ids::kUnknown, 0,
                                 DISPATCH_PROPERTYGET, nullptr, nullptr, nullptr, nullptr);
       }, DISP_E_MEMBERNOTFOUND},
  };
  // The lambdas run only here and capture the locals by reference, so the out values the calls
  // write can be checked afterwards.
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.call()) << c.name;
  EXPECT_EQ(nullptr, container);
  EXPECT_EQ(RECT({1, 2, 3, 4}).right, rect.right);  // OnPosRectChange changes nothing
  EXPECT_EQ(2u, site_->AddRef());  // no answer took a reference
  site_->Release();
}

TEST_F(BrowserSiteTest, UnknownNamesGetTheUnknownIdentifier) {
  wchar_t name[] = L"AmbientUserMode";
  LPOLESTR names[] = {name};
  // ids starts at 5, so the check below shows that the refusal writes DISPID_UNKNOWN into the
  // slot.
  DISPID ids[1] = {5};
  EXPECT_EQ(DISP_E_UNKNOWNNAME, static_cast<IDispatch*>(site_)->GetIDsOfNames(
                                    com_ids::kUnknown, names, 1, 0, ids));
  EXPECT_EQ(DISPID_UNKNOWN, ids[0]);
}

TEST_F(BrowserSiteTest, GetWindowAnswersOnlyWhileTheWindowLives) {
  // Both bases derive from IOleWindow, and the double cast picks the path, so each base's
  // GetWindow is called.
  for (IOleWindow* face : {static_cast<IOleWindow*>(static_cast<IOleInPlaceSite*>(site_)),
                           static_cast<IOleWindow*>(static_cast<IOleInPlaceFrame*>(site_))}) {
    HWND got = nullptr;
    EXPECT_EQ(S_OK, face->GetWindow(&got));
    EXPECT_EQ(window_, got);
  }
  DestroyWindow(window_);
  window_ = nullptr;
  HWND untouched = reinterpret_cast<HWND>(0x1234);
  // Once the window is destroyed, GetWindow answers S_FALSE and leaves the out value as it was,
  // 0x1234 here.
  EXPECT_EQ(S_FALSE, static_cast<IOleInPlaceSite*>(site_)->GetWindow(&untouched));
  EXPECT_EQ(reinterpret_cast<HWND>(0x1234), untouched);
}

TEST_F(BrowserSiteTest, WindowContextIsTheWholeClientAreaAndThisFrame) {
  IOleInPlaceFrame* frame = nullptr;
  // document and the accelerator fields of info start non-null, so the checks below show that the
  // call overwrote each of them.
  IOleInPlaceUIWindow* document = reinterpret_cast<IOleInPlaceUIWindow*>(1);
  RECT position = {}, clip = {};
  OLEINPLACEFRAMEINFO info = {};
  info.haccel = reinterpret_cast<HACCEL>(1);
  info.cAccelEntries = 9;
  info.fMDIApp = TRUE;
  ASSERT_EQ(S_OK, static_cast<IOleInPlaceSite*>(site_)->GetWindowContext(
                      &frame, &document, &position, &clip, &info));
  EXPECT_EQ(static_cast<IOleInPlaceFrame*>(site_), frame);
  EXPECT_EQ(nullptr, document);
  RECT client;
  GetClientRect(window_, &client);
  // Both rectangles span the window's client area in its own coordinates, from 0,0 to the client
  // size. The popup has no border, so that size is the 300 by 120 it was created with.
  for (const RECT& r : {position, clip}) {
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(0, r.top);
    EXPECT_EQ(client.right, r.right);
    EXPECT_EQ(client.bottom, r.bottom);
  }
  EXPECT_EQ(300, position.right);
  EXPECT_EQ(120, position.bottom);
  // The test left cb at 0, so the call itself fills in the size, which must be 20.
  EXPECT_EQ(20u, info.cb);
  EXPECT_FALSE(info.fMDIApp);
  EXPECT_EQ(window_, info.hwndFrame);
  EXPECT_EQ(nullptr, info.haccel);
  EXPECT_EQ(0u, info.cAccelEntries);
  // GetWindowContext returned the frame with a reference added, and releasing it leaves only the
  // fixture's 1.
  EXPECT_EQ(1u, frame->Release());  // the frame came with a reference
}

// A new site's rectangle is empty. SetBounds takes a width and a height and sets the rectangle
// from the origin out to them.
TEST_F(BrowserSiteTest, BoundsStartEmptyAndFollowTheSize) {
  EXPECT_EQ(0, site_->bounds().right);
  EXPECT_EQ(0, site_->bounds().bottom);
  site_->SetBounds(250, 80);
  EXPECT_EQ(0, site_->bounds().left);
  EXPECT_EQ(0, site_->bounds().top);
  EXPECT_EQ(250, site_->bounds().right);
  EXPECT_EQ(80, site_->bounds().bottom);
}

}  // namespace
