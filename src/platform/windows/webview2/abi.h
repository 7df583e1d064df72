// The engine's COM interfaces as the host calls them, declared by hand from
// the published slot tables (MinGW-w64, x86-64). Each struct lists its
// methods in vtable order; a slot the host never calls keeps its place and
// its name, with handler types it never implements taken as IUnknown* (a
// pointer is a pointer to the ABI). No virtual destructor anywhere: it would
// add slots and shift every later one. Each interface names its IID and the
// interface it extends, so QueryInterface can answer for the whole chain.
#pragma once

#include <windows.h>
// The headers below need the types windows.h declares.
#include <eventtoken.h>
#include <oaidl.h>
#include <objidl.h>
#include <unknwn.h>

#include <cstdint>
#include <type_traits>

namespace veskor::webview2 {

// The underlying type is fixed at 32 bits because get_ResourceContext writes through a pointer to
// it. It can hold values without a name here, so code that switches on a context needs a default
// branch.
enum class WebResourceContext : std::int32_t { All = 0, Document = 1 };
// A set of flags, so it is unsigned: All sets all 32 bits, and 0xFFFFFFFF would not fit a signed
// 32-bit type. A scoped enum has no | operator of its own, so combining kinds takes casts.
enum class WebResourceRequestSourceKinds : std::uint32_t { None = 0, Document = 1, All = 0xFFFFFFFF };
// Tells the webview how focus arrives: Next and Previous are for tabbing into it from either side,
// Programmatic for a plain request to take focus.
enum class MoveFocusReason : std::int32_t { Programmatic = 0, Next = 1, Previous = 2 };

// The interfaces name one another in their signatures, in both directions, so they are declared
// before any is defined. Pointers to incomplete types are enough for that; a call through one
// needs the full definition.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2Settings;
struct ICoreWebView2WebResourceRequest;
struct ICoreWebView2WebResourceResponse;
struct ICoreWebView2HttpRequestHeaders;
struct ICoreWebView2HttpResponseHeaders;
struct ICoreWebView2Deferral;
struct ICoreWebView2Frame;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2ContentLoadingEventArgs;
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2WebResourceRequestedEventArgs;
struct ICoreWebView2FrameCreatedEventArgs;

// Completion and event handlers: the host implements these (see handler.h).

struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
  // The identity the engine asks for in QueryInterface. A wrong digit still compiles and shows up
  // only at run time, as a refused query. Being static constexpr, it is implicitly inline, so
  // several source files can include this header without duplicate definitions.
  static constexpr IID iid{0x4E8A3389, 0xC9D8, 0x4BD2, {0xB6, 0xB5, 0x12, 0x4F, 0xEE, 0x6C, 0xC1, 0x4D}};
  using Base = IUnknown;
  // IUnknown fills slots 0 to 2, so Invoke is slot 3, at byte 24 of the table. Check error_code
  // before touching environment. The pointer is lent for the call, as COM in-parameters are:
  // AddRef it to keep it longer.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error_code, ICoreWebView2Environment* environment) = 0;
};

// Has the shape of the environment handler but its own IID, since COM tells the two apart by IID
// and not by signature.
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
  static constexpr IID iid{0x6C4819F3, 0xC9B7, 0x4260, {0x81, 0x27, 0xC9, 0xF5, 0xBD, 0xE7, 0xF6, 0x8C}};
  using Base = IUnknown;
  // As with the environment, the result counts only when error_code is a success, and a controller
  // that is to outlive the call needs its own reference.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error_code, ICoreWebView2Controller* controller) = 0;
};

// One handler type serves two events: add_NavigationStarting for the top document and
// add_FrameNavigationStarting for frames. The sender is the webview in both, so an object
// registered for both cannot tell them apart by sender.
struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
  static constexpr IID iid{0x9ADBE429, 0xF36D, 0x432B, {0x9D, 0xDC, 0xF8, 0x88, 0x1F, 0xBD, 0x76, 0xE3}};
  using Base = IUnknown;
  // These arguments offer no deferral, so the decision to cancel has to be made before Invoke
  // returns.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

// Its arguments carry a navigation id and an error-page flag but no address; the address has to
// come from the sender's get_Source or from the matching NavigationStarting event.
struct ICoreWebView2ContentLoadingEventHandler : IUnknown {
  static constexpr IID iid{0x364471E7, 0xF2BE, 0x4910, {0xBD, 0xBA, 0xD7, 0x20, 0x77, 0xD5, 0x1C, 0x4B}};
  using Base = IUnknown;
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2ContentLoadingEventArgs* args) = 0;
};

// Unlike the navigation handler, this one may postpone its answer, because its arguments have
// GetDeferral.
struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
  static constexpr IID iid{0xD4C185FE, 0xC81C, 0x4989, {0x97, 0xAF, 0x2D, 0x3F, 0xA7, 0xAB, 0x56, 0x51}};
  using Base = IUnknown;
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};

// Receives messages from the top document. Frames use a separate handler type further down, with
// the same arguments but a different sender.
struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
  static constexpr IID iid{0x57213F19, 0x00E6, 0x49FA, {0x8E, 0x07, 0x89, 0x8E, 0xA0, 0x1E, 0xCB, 0xD2}};
  using Base = IUnknown;
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

// Called for requests that match a filter added on the webview; registering the handler without a
// filter brings no calls.
struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
  static constexpr IID iid{0xAB00B74C, 0x15F1, 0x4646, {0x80, 0xE8, 0xE7, 0x63, 0x41, 0xD2, 0x5D, 0x71}};
  using Base = IUnknown;
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

// Reports the outcome of AddScriptToExecuteOnDocumentCreated, which finishes after that call has
// returned.
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
  static constexpr IID iid{0xB99369F3, 0x9B11, 0x47B5, {0xBC, 0x6F, 0x8E, 0x78, 0x95, 0xFC, 0xEA, 0x17}};
  using Base = IUnknown;
  // The id names the added script for RemoveScriptToExecuteOnDocumentCreated. The string belongs
  // to the caller, so copy it if the script may have to be removed later.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error_code, LPCWSTR id) = 0;
};

// The place to attach a message handler to a new frame: the sender is the webview, and the frame
// itself comes from the arguments' get_Frame.
struct ICoreWebView2FrameCreatedEventHandler : IUnknown {
  static constexpr IID iid{0x38059770, 0x9BAA, 0x11EB, {0xA8, 0xB3, 0x02, 0x42, 0xAC, 0x13, 0x00, 0x03}};
  using Base = IUnknown;
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2FrameCreatedEventArgs* args) = 0;
};

// The frame is the sender here, so this is a distinct interface with a distinct IID. An object
// that implements the webview's message handler cannot stand in for it, even though the arguments
// are of the same type.
struct ICoreWebView2FrameWebMessageReceivedEventHandler : IUnknown {
  static constexpr IID iid{0xE371E005, 0x6D1D, 0x4517, {0x93, 0x4B, 0xA8, 0xF1, 0x62, 0x9C, 0x62, 0xA5}};
  using Base = IUnknown;
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Frame* sender,
                                           ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

// Environment and controller.

struct ICoreWebView2Environment : IUnknown {
  // The root object: it creates the controllers and also the responses that answer intercepted
  // requests, so code that serves pages needs to keep a reference to it.
  static constexpr IID iid{0xB96D755E, 0x0319, 0x4E92, {0xA2, 0x96, 0x23, 0x43, 0x6F, 0x46, 0xA1, 0xFC}};
  using Base = IUnknown;
  // Asynchronous. The returned HRESULT says whether the request was accepted; the controller, or
  // the failure to make one, arrives later in the handler's Invoke.
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent_window, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
  // All headers go in one string, one "Name: value" per line, with CRLF between the lines. The
  // response comes back with a reference the caller must release.
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status_code, LPCWSTR reason_phrase,
                                                              LPCWSTR headers,
                                                              ICoreWebView2WebResourceResponse** response) = 0;
  // The engine allocates the string and the caller frees it with CoTaskMemFree. The same
  // convention holds for the other LPWSTR* results the engine gives out below.
  virtual HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(IUnknown* handler,
                                                                   EventRegistrationToken* token) = 0;
  // The token that the matching add_ call filled in identifies the registration. It is a struct of
  // eight bytes, which this ABI passes in a register like an integer, so it must be declared by
  // value and not as a pointer.
  virtual HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken token) = 0;
};

// Governs the webview as part of a window: place, visibility, zoom, focus and lifetime. The page
// side is a separate object, reached through get_CoreWebView2 in the last slot. That slot has
// index 25, after three of IUnknown and 22 before it here, so dropping a single unused line above
// it would turn the call into one of Close's neighbours.
struct ICoreWebView2Controller : IUnknown {
  static constexpr IID iid{0x4D00C0D1, 0x9434, 0x4EB6, {0x80, 0x78, 0x86, 0x97, 0xA5, 0x60, 0x33, 0x4F}};
  using Base = IUnknown;
  virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;
  // The rectangle is relative to the parent window's client area, so a webview that fills a client
  // area 800 by 600 has the bounds 0, 0, 800, 600.
  virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;
  // RECT by value: the compiler passes the caller's copy by address, as the ABI wants.
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoom_factor) = 0;
  // A double travels in a floating-point register on x86-64. The parameter type therefore matters
  // as much as the slot: an integer type here would leave the engine reading a register nobody
  // set.
  virtual HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoom_factor) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken token) = 0;
  // Registers go by position: this is first, the address of the RECT copy second, and the double
  // third, in the third floating-point register. Setting both values in one call avoids a layout
  // with the new bounds and the old zoom in between.
  virtual HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoom_factor) = 0;
  // The argument is a 32-bit value passed as such, which is why the enum has a fixed underlying
  // type.
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(MoveFocusReason reason) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_GotFocus(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_LostFocus(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent_window) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parent_window) = 0;
  // For moves of the parent or a window above it, which leave the bounds unchanged because those
  // are relative. The engine needs the news to place what depends on screen coordinates, such as
  // its popups and accessibility data.
  virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
  // Shuts the webview down at once, without waiting for the last reference to go. Pointers still
  // held stay valid COM objects to release, but their calls can no longer be expected to succeed.
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  // Hands back a reference to release, typed as the first version of the interface; later versions
  // are asked for with QueryInterface on it.
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) = 0;
};

// The webview and the versions up to the filter that covers every frame.

struct ICoreWebView2 : IUnknown {
  // The first link of the version chain. Its 58 methods follow the three of IUnknown and fill
  // slots 3 to 60, so version 2 begins at slot 61. Each later version starts where the one before
  // it ends, and a slot added or lost here would shift all of them.
  static constexpr IID iid{0x76ECEACB, 0x0462, 0x4D94, {0xAC, 0x83, 0x42, 0x3A, 0x67, 0x93, 0x77, 0x5E}};
  using Base = IUnknown;
  // The settings object belongs to the webview, and changes made to it generally take hold at the
  // next top-level navigation. Set them before the first Navigate if the first page must obey
  // them.
  virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
  // Returns once the navigation has been started or refused. How the load goes is reported by the
  // events, beginning with NavigationStarting.
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
  // The document gets no address of its own from the caller, so relative links in the text have
  // nothing useful to resolve against.
  virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html_content) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                           EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) = 0;
  // Fires when a new top-level document commits, before its scripts run;
  // not for a navigation within the same document.
  virtual HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler,
                                                       EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_SourceChanged(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_HistoryChanged(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) = 0;
  // Takes the same handler type as add_NavigationStarting. The two registrations are independent:
  // cancelling navigations in one does not cover those reported by the other.
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                                EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_PermissionRequested(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken token) = 0;
  // Asynchronous: the script is in force once the handler has run. Navigating before that can let
  // the first document load without it. It then runs in each new document, child frames included,
  // ahead of the page's own scripts.
  virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) = 0;
  // Runs in the document that is current now, and once, whereas an added script is run again for
  // later documents. The handler slot is typed IUnknown*, so the compiler will not check that a
  // handler passed here is of the right kind.
  virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, IUnknown* handler) = 0;
  // The image format is an enum in the engine's interface. A 32-bit integer has the same size and
  // is passed the same way, so the enum does not need declaring.
  virtual HRESULT STDMETHODCALLTYPE CapturePreview(std::int32_t image_format, IStream* image_stream,
                                                   IUnknown* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
  // The text must be valid JSON, and the page receives the parsed value. Text that is not meant as
  // JSON belongs in PostWebMessageAsString.
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) = 0;
  // The page receives the characters as they are. The text {"a":1} arrives here as a string of
  // seven characters, while PostWebMessageAsJson would deliver an object.
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) = 0;
  // Covers the top document. Frames need a registration on each frame object, through
  // ICoreWebView2Frame2.
  virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                           EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(LPCWSTR method, LPCWSTR parameters_json,
                                                               IUnknown* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* process_id) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* can_go_back) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* can_go_forward) = 0;
  virtual HRESULT STDMETHODCALLTYPE GoBack() = 0;
  virtual HRESULT STDMETHODCALLTYPE GoForward() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR event_name, IUnknown** receiver) = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  // Without a handler that marks the request as handled, the engine opens a popup window of its
  // own for window.open and similar requests.
  virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                           EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) = 0;
  // Passes a VARIANT by address; this signature is what needs oaidl.h.
  virtual HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, VARIANT* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(IUnknown* handler,
                                                                         EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* contains) = 0;
  // Half of the setup: the handler is called for requests that match a filter, so
  // AddWebResourceRequestedFilter or its version 22 form has to be called too.
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                             EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken token) = 0;
  // Fires for the top document and same-origin frames only; ICoreWebView2_22 has the filter for every frame.
  virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, WebResourceContext context) = 0;
  // Takes back a filter by the same pair of address pattern and context that added it; there is no
  // token for filters.
  virtual HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(LPCWSTR uri, WebResourceContext context) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken token) = 0;
};

// Adds seven slots, 61 to 67. A later version must be obtained with QueryInterface, which fails on
// a runtime that predates it. Casting an older pointer instead would read past the end of a
// shorter table.
struct ICoreWebView2_2 : ICoreWebView2 {
  static constexpr IID iid{0x9E8F0CF8, 0xE670, 0x4B5E, {0xB2, 0xBC, 0x73, 0xE0, 0x61, 0xE3, 0x18, 0x4C}};
  using Base = ICoreWebView2;
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceResponseReceived(IUnknown* handler,
                                                                    EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WebResourceResponseReceived(EventRegistrationToken token) = 0;
  // The request is the same interface that WebResourceRequested hands out, so it is declared in
  // full further down.
  virtual HRESULT STDMETHODCALLTYPE NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_DOMContentLoaded(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_DOMContentLoaded(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CookieManager(IUnknown** cookie_manager) = 0;
  // Leads back from a webview to its environment, with a reference the caller must release.
  virtual HRESULT STDMETHODCALLTYPE get_Environment(ICoreWebView2Environment** environment) = 0;
};

// Adds five slots, 68 to 72, and brings the table to 73 entries.
struct ICoreWebView2_3 : ICoreWebView2_2 {
  static constexpr IID iid{0xA0D6DF20, 0x3B92, 0x416D, {0xAA, 0x0C, 0x43, 0x7A, 0x9C, 0x72, 0x78, 0x57}};
  using Base = ICoreWebView2_2;
  virtual HRESULT STDMETHODCALLTYPE TrySuspend(IUnknown* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE Resume() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsSuspended(BOOL* is_suspended) = 0;
  // Another enum taken as a 32-bit integer, which keeps the slot's signature right without
  // declaring a type for it.
  virtual HRESULT STDMETHODCALLTYPE SetVirtualHostNameToFolderMapping(LPCWSTR host_name, LPCWSTR folder_path,
                                                                      std::int32_t access_kind) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearVirtualHostNameToFolderMapping(LPCWSTR host_name) = 0;
};

// Adds four slots, 73 to 76. This is the earliest version that announces frames, so messages from
// frames can be received only where QueryInterface for it succeeds.
struct ICoreWebView2_4 : ICoreWebView2_3 {
  static constexpr IID iid{0x20D02D59, 0x6DF2, 0x42DC, {0xBD, 0x06, 0xF9, 0x8A, 0x69, 0x4B, 0x13, 0x02}};
  using Base = ICoreWebView2_3;
  // Register before navigating: frames created earlier are not announced again. The frame passed
  // on is where its own message handler is then attached.
  virtual HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameCreatedEventHandler* handler,
                                                     EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_FrameCreated(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_DownloadStarting(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventRegistrationToken token) = 0;
};

// Versions 5 to 21 only carry the filter of version 22 to its slot: their
// methods are never called, so they are declared without parameters.

struct ICoreWebView2_5 : ICoreWebView2_4 {
  // The IID stays exact even though the methods are placeholders: it has to name the right link
  // for a query on this version to work.
  static constexpr IID iid{0xBEDB11B8, 0xD63C, 0x11EB, {0xB8, 0xBC, 0x02, 0x42, 0xAC, 0x13, 0x00, 0x03}};
  using Base = ICoreWebView2_4;
  // The empty parameter list does not matter to the table, since a slot is one pointer of eight
  // bytes whatever the signature. To call such a method, give it its real parameters first; the
  // order is already right. This one is slot 77.
  virtual HRESULT STDMETHODCALLTYPE add_ClientCertificateRequested() = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ClientCertificateRequested() = 0;
};

// One slot, number 79.
struct ICoreWebView2_6 : ICoreWebView2_5 {
  static constexpr IID iid{0x499AADAC, 0xD92C, 0x4589, {0x8A, 0x75, 0x11, 0x1B, 0xFC, 0x16, 0x77, 0x95}};
  using Base = ICoreWebView2_5;
  virtual HRESULT STDMETHODCALLTYPE OpenTaskManagerWindow() = 0;
};

// One slot, number 80, which makes the table 81 entries long.
struct ICoreWebView2_7 : ICoreWebView2_6 {
  static constexpr IID iid{0x79C24D83, 0x09A3, 0x45AE, {0x94, 0x18, 0x48, 0x7F, 0x32, 0xA5, 0x87, 0x40}};
  using Base = ICoreWebView2_6;
  virtual HRESULT STDMETHODCALLTYPE PrintToPdf() = 0;
};

// Seven slots, 81 to 87. The two properties differ in shape: muting can be read and set, while
// playing audio can be read but has no put_ method, so the groups are of four and three.
struct ICoreWebView2_8 : ICoreWebView2_7 {
  static constexpr IID iid{0xE9632730, 0x6E1E, 0x43AB, {0xB7, 0xB8, 0x7B, 0x2C, 0x9E, 0x62, 0xE0, 0x94}};
  using Base = ICoreWebView2_7;
  virtual HRESULT STDMETHODCALLTYPE add_IsMutedChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_IsMutedChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsMuted() = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsMuted() = 0;
  virtual HRESULT STDMETHODCALLTYPE add_IsDocumentPlayingAudioChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_IsDocumentPlayingAudioChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsDocumentPlayingAudio() = 0;
};

// The longest of the placeholder versions: nine slots, 88 to 96. The open and close methods stand
// between the getter and the corner alignment pair, an order that must be kept.
struct ICoreWebView2_9 : ICoreWebView2_8 {
  static constexpr IID iid{0x4D7B2EAB, 0x9FDC, 0x468D, {0xB9, 0x98, 0xA9, 0x26, 0x0B, 0x5E, 0xD6, 0x51}};
  using Base = ICoreWebView2_8;
  virtual HRESULT STDMETHODCALLTYPE add_IsDefaultDownloadDialogOpenChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_IsDefaultDownloadDialogOpenChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsDefaultDownloadDialogOpen() = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenDefaultDownloadDialog() = 0;
  virtual HRESULT STDMETHODCALLTYPE CloseDefaultDownloadDialog() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DefaultDownloadDialogCornerAlignment() = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DefaultDownloadDialogCornerAlignment() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DefaultDownloadDialogMargin() = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DefaultDownloadDialogMargin() = 0;
};

// Two slots, 97 and 98.
struct ICoreWebView2_10 : ICoreWebView2_9 {
  static constexpr IID iid{0xB1690564, 0x6F5A, 0x4983, {0x8E, 0x48, 0x31, 0xD1, 0x14, 0x3F, 0xEC, 0xDB}};
  using Base = ICoreWebView2_9;
  virtual HRESULT STDMETHODCALLTYPE add_BasicAuthenticationRequested() = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_BasicAuthenticationRequested() = 0;
};

// Three slots, 99 to 101. The method comes before the event pair, so sorting these by kind would
// break the table.
struct ICoreWebView2_11 : ICoreWebView2_10 {
  static constexpr IID iid{0x0BE78E56, 0xC193, 0x4051, {0xB9, 0x43, 0x23, 0xB4, 0x60, 0xC0, 0x8B, 0xDB}};
  using Base = ICoreWebView2_10;
  virtual HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethodForSession() = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ContextMenuRequested() = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ContextMenuRequested() = 0;
};

// Three slots, 102 to 104.
struct ICoreWebView2_12 : ICoreWebView2_11 {
  static constexpr IID iid{0x35D69927, 0xBCFA, 0x4566, {0x93, 0x49, 0x6B, 0x3E, 0x0D, 0x15, 0x4C, 0xAC}};
  using Base = ICoreWebView2_11;
  virtual HRESULT STDMETHODCALLTYPE add_StatusBarTextChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_StatusBarTextChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_StatusBarText() = 0;
};

// One slot, number 105.
struct ICoreWebView2_13 : ICoreWebView2_12 {
  static constexpr IID iid{0xF75F09A8, 0x667E, 0x4983, {0x88, 0xD6, 0xC8, 0x77, 0x3F, 0x31, 0x5E, 0x84}};
  using Base = ICoreWebView2_12;
  virtual HRESULT STDMETHODCALLTYPE get_Profile() = 0;
};

// Three slots, 106 to 108.
struct ICoreWebView2_14 : ICoreWebView2_13 {
  static constexpr IID iid{0x6DAA4F10, 0x4A90, 0x4753, {0x88, 0x98, 0x77, 0xC5, 0xDF, 0x53, 0x41, 0x65}};
  using Base = ICoreWebView2_13;
  virtual HRESULT STDMETHODCALLTYPE add_ServerCertificateErrorDetected() = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ServerCertificateErrorDetected() = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearServerCertificateErrorActions() = 0;
};

// Four slots, 109 to 112.
struct ICoreWebView2_15 : ICoreWebView2_14 {
  static constexpr IID iid{0x517B2D1D, 0x7DAE, 0x4A66, {0xA4, 0xF4, 0x10, 0x35, 0x2F, 0xFB, 0x95, 0x18}};
  using Base = ICoreWebView2_14;
  virtual HRESULT STDMETHODCALLTYPE add_FaviconChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_FaviconChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FaviconUri() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFavicon() = 0;
};

// Three slots, 113 to 115.
struct ICoreWebView2_16 : ICoreWebView2_15 {
  static constexpr IID iid{0x0EB34DC9, 0x9F91, 0x41E1, {0x86, 0x39, 0x95, 0xCD, 0x59, 0x43, 0x90, 0x6B}};
  using Base = ICoreWebView2_15;
  virtual HRESULT STDMETHODCALLTYPE Print() = 0;
  virtual HRESULT STDMETHODCALLTYPE ShowPrintUI() = 0;
  virtual HRESULT STDMETHODCALLTYPE PrintToPdfStream() = 0;
};

// One slot, number 116.
struct ICoreWebView2_17 : ICoreWebView2_16 {
  static constexpr IID iid{0x702E75D4, 0xFD44, 0x434D, {0x9D, 0x70, 0x1A, 0x68, 0xA6, 0xB1, 0x19, 0x2A}};
  using Base = ICoreWebView2_16;
  virtual HRESULT STDMETHODCALLTYPE PostSharedBufferToScript() = 0;
};

// Two slots, 117 and 118.
struct ICoreWebView2_18 : ICoreWebView2_17 {
  static constexpr IID iid{0x7A626017, 0x28BE, 0x49B2, {0xB8, 0x65, 0x3B, 0xA2, 0xB3, 0x52, 0x2D, 0x90}};
  using Base = ICoreWebView2_17;
  virtual HRESULT STDMETHODCALLTYPE add_LaunchingExternalUriScheme() = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_LaunchingExternalUriScheme() = 0;
};

// Two slots, 119 and 120.
struct ICoreWebView2_19 : ICoreWebView2_18 {
  static constexpr IID iid{0x6921F954, 0x79B0, 0x437F, {0xA9, 0x97, 0xC8, 0x58, 0x11, 0x89, 0x7C, 0x68}};
  using Base = ICoreWebView2_18;
  virtual HRESULT STDMETHODCALLTYPE get_MemoryUsageTargetLevel() = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MemoryUsageTargetLevel() = 0;
};

// One slot, number 121.
struct ICoreWebView2_20 : ICoreWebView2_19 {
  static constexpr IID iid{0xB4BC1926, 0x7305, 0x11EE, {0xB9, 0x62, 0x02, 0x42, 0xAC, 0x12, 0x00, 0x02}};
  using Base = ICoreWebView2_19;
  virtual HRESULT STDMETHODCALLTYPE get_FrameId() = 0;
};

// One slot, number 122, the last before the methods the chain exists for.
struct ICoreWebView2_21 : ICoreWebView2_20 {
  static constexpr IID iid{0xC4980DEA, 0x587B, 0x43B9, {0x81, 0x43, 0x3E, 0xF3, 0xBF, 0x55, 0x2D, 0x95}};
  using Base = ICoreWebView2_20;
  virtual HRESULT STDMETHODCALLTYPE ExecuteScriptWithResult() = 0;
};

// The filter methods land in slots 123 and 124: three of IUnknown, 58 of the first version and 62
// of versions 2 to 21 come before them. With pointers of eight bytes the first is at byte 984.
// Recount these when anything above changes, as the compiler cannot notice a shift.
struct ICoreWebView2_22 : ICoreWebView2_21 {
  static constexpr IID iid{0xDB75DFC7, 0xA857, 0x4632, {0xA3, 0x98, 0x69, 0x69, 0xDD, 0xE2, 0x6C, 0x0A}};
  using Base = ICoreWebView2_21;
  // Differs from the older filter by the third argument, which says whose requests count; All
  // includes frames of other origins. It feeds the same WebResourceRequested event, so the handler
  // registered on the first version serves both.
  virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, WebResourceContext context, WebResourceRequestSourceKinds source_kinds) = 0;
  // All three arguments identify the filter, so removal has to repeat the source kinds it was
  // added with.
  virtual HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, WebResourceContext context, WebResourceRequestSourceKinds source_kinds) = 0;
};

// Settings.

struct ICoreWebView2Settings : IUnknown {
  // Nine properties, each a getter followed by its setter, fill slots 3 to 20. Swapping a pair
  // would make a write call the getter with 0 or 1 as its address.
  static constexpr IID iid{0xE562E4F0, 0xD7FA, 0x43AC, {0x8D, 0x71, 0xC0, 0x51, 0x50, 0x49, 0x9F, 0x00}};
  using Base = IUnknown;
  // BOOL is a 32-bit integer, not the one-byte C++ bool. A getter writes four bytes, so it needs a
  // BOOL variable to write to.
  virtual HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* enabled) = 0;
  // Switches the message channel between page and host. With it off, WebMessageReceived handlers
  // stay silent even if registered.
  virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* enabled) = 0;
  // Governs the ways a user can open the developer tools, such as the context menu and the
  // keyboard shortcut.
  virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* allowed) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL allowed) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* enabled) = 0;
  // Concerns zooming by the user with keys or the mouse wheel; the controller's put_ZoomFactor is
  // a separate path for the host.
  virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* enabled) = 0;
  // With this off, a failed navigation shows a blank page instead of the engine's own error page.
  virtual HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL enabled) = 0;
};

// Continues at slots 21 and 22. Each settings version is asked for with QueryInterface on the
// settings object, and a refusal means the runtime lacks that property, not that the settings
// failed.
struct ICoreWebView2Settings2 : ICoreWebView2Settings {
  static constexpr IID iid{0xEE9A0F68, 0xF46C, 0x4E32, {0xAC, 0x23, 0xEF, 0x8C, 0xAC, 0x22, 0x4D, 0x2A}};
  using Base = ICoreWebView2Settings;
  virtual HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* user_agent) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR user_agent) = 0;
};

// Continues at slots 23 and 24 and ends the settings chain declared here.
struct ICoreWebView2Settings3 : ICoreWebView2Settings2 {
  static constexpr IID iid{0xFDB5AB74, 0xAF33, 0x4854, {0x84, 0xF0, 0x0A, 0x63, 0x1D, 0xEB, 0x5E, 0xBA}};
  using Base = ICoreWebView2Settings2;
  virtual HRESULT STDMETHODCALLTYPE get_AreBrowserAcceleratorKeysEnabled(BOOL* enabled) = 0;
  // Covers browser shortcuts such as reload, find and print. Keys for editing and moving within
  // text keep working when it is off.
  virtual HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL enabled) = 0;
};

// Event arguments the engine hands to the handlers.

struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
  // Valid as the subject of one event: read what is needed, decide, and return.
  static constexpr IID iid{0x5B495469, 0xE119, 0x438A, {0x9B, 0x18, 0x76, 0x04, 0xF2, 0x5F, 0x2E, 0x49}};
  using Base = IUnknown;
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* is_user_initiated) = 0;
  // A server redirect raises the event again for the new address, so a check on the address made
  // at the start is repeated for each hop.
  virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* is_redirected) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** headers) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
  // TRUE stops the navigation; leaving it untouched lets it proceed.
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
  // Links the events of one navigation: the same number appears in ContentLoading, and a redirect
  // keeps it.
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigation_id) = 0;
};

// Two slots, 3 and 4. The error flag separates a page that really loaded from one the engine put
// in its place.
struct ICoreWebView2ContentLoadingEventArgs : IUnknown {
  static constexpr IID iid{0x0C8A1275, 0x9B6B, 0x4901, {0x87, 0xAD, 0x70, 0xDF, 0x25, 0xBA, 0xFA, 0x6E}};
  using Base = IUnknown;
  virtual HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* is_error_page) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigation_id) = 0;
};

// Holds an event open after Invoke has returned. Whoever takes one must keep the reference and
// call Complete on each path, errors included, or the request it belongs to stays pending.
struct ICoreWebView2Deferral : IUnknown {
  static constexpr IID iid{0xC10E7F7B, 0xB585, 0x46F0, {0xA6, 0x23, 0x8B, 0xEF, 0xBF, 0x3E, 0x4E, 0xE0}};
  using Base = IUnknown;
  virtual HRESULT STDMETHODCALLTYPE Complete() = 0;
};

struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
  static constexpr IID iid{0x34ACB11C, 0xFC37, 0x4418, {0x91, 0x32, 0xF9, 0xC2, 0x1D, 0x1E, 0xAF, 0xB9}};
  using Base = IUnknown;
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  // Gives the engine a webview to open the address in. The getter follows the setter here and for
  // Handled, the reverse of the usual order in this header.
  virtual HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* new_window) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** new_window) = 0;
  // TRUE without a new window suppresses the popup, which leaves the host free to deal with the
  // address in its own way.
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* is_user_initiated) = 0;
  // Returns a reference to keep until the answer is ready; once Complete is called, the engine
  // acts on what has been set.
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_WindowFeatures(IUnknown** window_features) = 0;
};

// Shared by the webview's and the frame's message handlers, so one reading routine can serve both.
struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
  static constexpr IID iid{0x0F99A40C, 0xE962, 0x4207, {0x9E, 0x92, 0xE3, 0xD5, 0x42, 0xEF, 0xF8, 0x49}};
  using Base = IUnknown;
  // The address of the document that posted, in full (not its origin).
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;
  // Works for whatever value was posted, but a string comes with its JSON quotes: a posted hi is
  // four characters long here and two through TryGetWebMessageAsString.
  virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) = 0;
  // Fails with E_INVALIDARG unless the page posted a string.
  virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) = 0;
};

// Packaged pages are answered through WebResourceRequested.

struct ICoreWebView2HttpRequestHeaders : IUnknown {
  // Headers of a request, which can be read and changed. The order of methods differs from the
  // response headers below, so the two cannot share a base.
  static constexpr IID iid{0xE86CAC0E, 0x5523, 0x465C, {0xB5, 0x36, 0x8F, 0xB9, 0xFC, 0x8C, 0x8C, 0x60}};
  using Base = IUnknown;
  virtual HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR name, IUnknown** iterator) = 0;
  virtual HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* contains) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR name, LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR name) = 0;
  // The iterators are typed IUnknown**, enough to keep the slots; walking the headers would need
  // the iterator interface declared first.
  virtual HRESULT STDMETHODCALLTYPE GetIterator(IUnknown** iterator) = 0;
};

// Here GetHeader is slot 5, whereas in the request headers it is slot 3. Treating one kind as the
// other would call a different method with arguments that happen to look plausible.
struct ICoreWebView2HttpResponseHeaders : IUnknown {
  static constexpr IID iid{0x03C5FF5A, 0x9B45, 0x4A88, {0x88, 0x1C, 0x89, 0xA9, 0xF3, 0x28, 0x61, 0x9C}};
  using Base = IUnknown;
  // Adds a line and does not replace one of the same name, which is what headers that may repeat
  // need.
  virtual HRESULT STDMETHODCALLTYPE AppendHeader(LPCWSTR name, LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* contains) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR name, IUnknown** iterator) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIterator(IUnknown** iterator) = 0;
};

// Describes what the engine is about to fetch. The address, method and body each have a getter and
// a setter, while the header object is fetched once and changed through its own methods.
struct ICoreWebView2WebResourceRequest : IUnknown {
  static constexpr IID iid{0x97055CD4, 0x512C, 0x4264, {0x8B, 0x5F, 0xE3, 0xF4, 0x46, 0xCE, 0xA6, 0xA5}};
  using Base = IUnknown;
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR method) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Content(IStream* content) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) = 0;
};

// Made by the environment's CreateWebResourceResponse and handed to the event through
// put_Response; its properties can still be changed in between.
struct ICoreWebView2WebResourceResponse : IUnknown {
  static constexpr IID iid{0xAAFCC94F, 0xFA27, 0x48FD, {0x97, 0xDF, 0x83, 0x0E, 0xF7, 0x5A, 0xAE, 0xC9}};
  using Base = IUnknown;
  virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Content(IStream* content) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** headers) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_StatusCode(int* status_code) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_StatusCode(int status_code) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reason_phrase) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reason_phrase) = 0;
};

// Carries the request in and the response out. The handler reads get_Request, builds a response
// through the environment and sets it here.
struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
  static constexpr IID iid{0x453E667F, 0x12C7, 0x49D4, {0xBE, 0x6D, 0xDD, 0xBE, 0x79, 0x56, 0xF5, 0x7A}};
  using Base = IUnknown;
  virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) = 0;
  // Setting a response answers the request without the network. If none is set, the engine goes on
  // to load the address in the normal way.
  virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) = 0;
  // For answers that are not ready when Invoke returns: set the response first and call Complete
  // after it, since completing releases the request as it then stands.
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ResourceContext(WebResourceContext* context) = 0;
};

// Frames: a frame's messages reach the host only through the frame's own
// handler, never the webview's.

struct ICoreWebView2Frame : IUnknown {
  // Eight methods in slots 3 to 10. None of them carries messages; those begin with the second
  // version.
  static constexpr IID iid{0xF1131A5E, 0x9BA9, 0x11EB, {0xA8, 0xB3, 0x02, 0x42, 0xAC, 0x13, 0x00, 0x03}};
  using Base = IUnknown;
  virtual HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* name) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NameChanged(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NameChanged(EventRegistrationToken token) = 0;
  // The origins are an array of origins_count string pointers, so the count and the array have to
  // agree.
  virtual HRESULT STDMETHODCALLTYPE AddHostObjectToScriptWithOrigins(LPCWSTR name, VARIANT* object,
                                                                     UINT32 origins_count, LPCWSTR* origins) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_Destroyed(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_Destroyed(EventRegistrationToken token) = 0;
  // A host can hold a reference to a frame that the page has since removed; this tells whether the
  // frame behind the pointer still exists.
  virtual HRESULT STDMETHODCALLTYPE IsDestroyed(BOOL* destroyed) = 0;
};

// Begins at slot 11. The message methods come late, with add_WebMessageReceived at slot 22, so the
// event pairs above it must stay although their handlers are untyped.
struct ICoreWebView2Frame2 : ICoreWebView2Frame {
  static constexpr IID iid{0x7A6A5834, 0xD185, 0x4DBF, {0xB6, 0x3F, 0x4A, 0x9B, 0xC4, 0x31, 0x07, 0xD4}};
  using Base = ICoreWebView2Frame;
  virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ContentLoading(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_DOMContentLoaded(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_DOMContentLoaded(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, IUnknown* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) = 0;
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) = 0;
  // Takes the frame's handler type, and the registration covers this one frame. Each frame
  // announced by FrameCreated needs its own.
  virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2FrameWebMessageReceivedEventHandler* handler,
                                                           EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) = 0;
};

struct ICoreWebView2FrameCreatedEventArgs : IUnknown {
  static constexpr IID iid{0x4D6E7B5E, 0x9BAA, 0x11EB, {0xA8, 0xB3, 0x02, 0x42, 0xAC, 0x13, 0x00, 0x03}};
  using Base = IUnknown;
  // Gives the first version of the frame, with a reference to release. Query it for
  // ICoreWebView2Frame2 before attaching a message handler.
  virtual HRESULT STDMETHODCALLTYPE get_Frame(ICoreWebView2Frame** frame) = 0;
};

// Options the host hands to environment creation. Only this first interface
// is answered; the numbered ones (each its own IUnknown-derived interface)
// keep the runtime's defaults, browser extensions off among them.
struct ICoreWebView2EnvironmentOptions : IUnknown {
  // Here the roles are reversed: the host implements the object and the runtime calls its methods,
  // so the slot order binds the implementation just as it binds the calls elsewhere.
  static constexpr IID iid{0x2FDE08A8, 0x1E9A, 0x4766, {0x8C, 0x05, 0x95, 0xA9, 0xCE, 0xB9, 0xD1, 0xC5}};
  using Base = IUnknown;
  // The runtime frees the string it gets, so an implementation must return a fresh CoTaskMemAlloc
  // copy and not a pointer to its own storage. The other two string getters follow the same rule.
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
  // The result is a four-byte BOOL written through the pointer; an implementation has to set it
  // before it reports success.
  virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};

// The runtime DLL's one export that the loader calls. The first argument's
// meaning is not known; every host passes true.
using CreateWebViewEnvironmentWithOptionsInternal = HRESULT(STDMETHODCALLTYPE*)(
    bool unknown_always_true, std::int32_t runtime_type, LPCWSTR user_data_folder, IUnknown* environment_options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
// Narrow characters, because GetProcAddress takes export names in that form even in a program that
// uses wide strings elsewhere.
inline constexpr char create_environment_export_name[] = "CreateWebViewEnvironmentWithOptionsInternal";
// Runtime types of the export's second argument.
inline constexpr std::int32_t runtime_type_installed = 0;
// For a runtime shipped in a folder beside the application, as opposed to one installed on the
// machine.
inline constexpr std::int32_t runtime_type_fixed_version = 1;

// Whether an interface or one it extends has this IID: QueryInterface of an
// object that implements the end of a chain answers for every link.
template <class Interface>
bool is_in_chain(REFIID requested) {
  // Ends the recursion. IUnknown comes from the Windows headers and has neither iid nor Base, so
  // it needs a branch of its own; if constexpr keeps the other branch from being compiled for it.
  if constexpr (std::is_same_v<Interface, IUnknown>) {
    return IsEqualIID(requested, IID_IUnknown);
  } else {
    // Compares this link, then moves to the one it extends. For ICoreWebView2_2 the order is its
    // own IID, ICoreWebView2, then IUnknown, and an IID found in none of them gives false. A Base
    // that skipped a link would make the object deny an interface it has.
    return IsEqualIID(requested, Interface::iid) || is_in_chain<typename Interface::Base>(requested);
  }
}

}  // namespace veskor::webview2
