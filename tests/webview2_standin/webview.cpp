// The stand-in webview: records what the host asks of it and keeps the
// handlers the driver calls.
#include <algorithm>

#include "objects.h"

namespace veskor::webview2::standin {

// Gives E_NOTIMPL in both modes, since probed has that same value; the difference is the record
// line, which probing leaves out. The line carries the full interface name, so Reload on webview 3
// gives "ICoreWebView2::Reload" with webview 3, while the methods with a body of their own record
// a bare name such as "Navigate".
HRESULT WebView::unused(const char* method) {
  if (probe_only(method)) return probed;
  record({{"call", std::string(method)}, {"webview", id}});
  return E_NOTIMPL;
}
// Lets the host's event setup go on without raising the event. The handler parameter has no name
// because it is dropped: no reference is taken and nothing is kept to invoke. Only the token looks
// real.
HRESULT WebView::add_unused(const char* method, IUnknown*, EventRegistrationToken* token) {
  if (probe_only(method)) return probed;
  record({{"call", std::string(method)}, {"webview", id}});
  // The call is recorded before this check, so a call with a null token still shows in the record,
  // but it uses up no token number.
  if (!token) return E_POINTER;
  // The counter belongs to the process and not to the view, so two views registering here get
  // different values, such as 1 and then 2.
  token->value = state().next_token++;
  return S_OK;
}
// The token is not looked at: removing one twice, or one that was not handed out, succeeds as
// well.
HRESULT WebView::remove_unused(const char* method, EventRegistrationToken) {
  if (probe_only(method)) return probed;
  record({{"call", std::string(method)}, {"webview", id}});
  return S_OK;
}

// Not written to the record, like the other getters with a body of their own here. A test that
// compares whole records would see new lines if one were added.
HRESULT WebView::get_Settings(ICoreWebView2Settings** out) {
  if (probe_only("ICoreWebView2::get_Settings")) return probed;
  // The pointer is checked before the temporary ComPtr is made. detach then keeps that temporary
  // from releasing its reference, which passes to the caller, who owes a Release under the usual
  // COM rule.
  if (!out) return E_POINTER;
  *out = ComPtr<Settings>(settings_).detach();
  return S_OK;
}
// Navigate leaves source alone, so between that call and its posted commit the host still reads
// the earlier address.
HRESULT WebView::get_Source(LPWSTR* out) {
  if (probe_only("ICoreWebView2::get_Source")) return probed;
  return out_string(out, source);
}
// Only takes the order and returns; the work of changing the page is in commit. The navigation
// number is taken here and not in commit, so numbers follow the order of the calls: two calls in a
// row might get 1 and 2. Each posts a commit of its own, and the second does not cancel the first.
HRESULT WebView::Navigate(LPCWSTR uri) {
  if (probe_only("ICoreWebView2::Navigate")) return probed;
  if (!uri) return E_INVALIDARG;
  // The text is copied because uri belongs to the caller and need not outlive this call, while the
  // posted step runs after it.
  std::string address = narrow(uri);
  record({{"call", "Navigate"}, {"webview", id}, {"uri", address}});
  // The page changes later, as the engine's navigations commit.
  UINT64 navigation = state().next_navigation++;
  // The step may run after the host has let go of the view, so it holds a reference of its own.
  // That also keeps the address from being reused by a newer view, which makes the pointer search
  // in the step a sound test of whether this view is still open.
  auto self = ComPtr<WebView>::share(this);
  post([self, address, navigation] {
    // A view closed meanwhile shows nothing more.
    if (std::ranges::find(state().webviews, self.get()) != state().webviews.end()) self->commit(address, navigation);
  });
  return S_OK;
}
// Makes the posted navigation visible: changes the address, tells the ContentLoading handlers,
// then records the event. It does no check of its own that the view is still open, so the caller
// must do that first, as the step posted by Navigate does.
void WebView::commit(std::string uri, UINT64 navigation_id) {
  pending.reset();
  // Set before the handlers run, so a handler that calls get_Source from inside its Invoke reads
  // the new address.
  source = std::move(uri);
  // One args object serves all the handlers, and the number in it is the one Navigate took. The
  // local reference holds it through the loop; a handler that wants it for longer must add its
  // own.
  auto args = make<ContentLoadingArgs>();
  args->navigation_id = navigation_id;
  int delivered = 0;
  for (auto& handler : content_loading.handlers()) {
    // The handler's result is ignored, so a failing handler neither stops the later ones nor
    // lowers the delivered count.
    handler->Invoke(this, args.get());
    ++delivered;
  }
  // Written after the loop because delivered is known only then. Calls that the handlers make on
  // the view are therefore recorded ahead of this line. With no handler registered the line still
  // appears, with delivered 0, so a test can tell a navigation nobody heard from one that did not
  // commit.
  record({{"event", "contentLoading"},
          {"webview", id},
          {"uri", source},
          {"navigationId", navigation_id},
          {"delivered", delivered}});
}
// These are the handlers commit invokes. The request is recorded before the list is asked to take
// the handler, so the line shows that the host called, not that the call succeeded; the other add
// methods follow the same order.
HRESULT WebView::add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler, EventRegistrationToken* token) {
  if (probe_only("ICoreWebView2::add_ContentLoading")) return probed;
  record({{"call", "add_ContentLoading"}, {"webview", id}});
  return content_loading.add(handler, token);
}
// The line does not carry the token, so the record cannot tell which of several handlers was
// meant.
HRESULT WebView::remove_ContentLoading(EventRegistrationToken token) {
  if (probe_only("ICoreWebView2::remove_ContentLoading")) return probed;
  record({{"call", "remove_ContentLoading"}, {"webview", id}});
  return content_loading.remove(token);
}
// Records the markup and goes no further: source stays as it was, no navigation number is taken
// and no commit is posted, so this call raises no ContentLoading.
HRESULT WebView::NavigateToString(LPCWSTR html) {
  if (probe_only("ICoreWebView2::NavigateToString")) return probed;
  record({{"call", "NavigateToString"}, {"webview", id}, {"html", narrow(html)}});
  return S_OK;
}
// Navigate and commit do not invoke these handlers. A host that only calls Navigate gets
// ContentLoading from it and no NavigationStarting.
HRESULT WebView::add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                        EventRegistrationToken* token) {
  if (probe_only("ICoreWebView2::add_NavigationStarting")) return probed;
  record({{"call", "add_NavigationStarting"}, {"webview", id}});
  return navigation_starting.add(handler, token);
}
HRESULT WebView::remove_NavigationStarting(EventRegistrationToken token) {
  if (probe_only("ICoreWebView2::remove_NavigationStarting")) return probed;
  record({{"call", "remove_NavigationStarting"}, {"webview", id}});
  return navigation_starting.remove(token);
}
// Stores no script: the text lives on in the record alone, next to the id that the host is told
// later through its handler.
HRESULT WebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  if (probe_only("ICoreWebView2::AddScriptToExecuteOnDocumentCreated")) return probed;
  if (!script) return E_INVALIDARG;
  // The counter is shared by the whole process, so ids do not repeat between views: if the first
  // view is given "script-1", the next script added on another view is "script-2".
  std::string script_id = "script-" + std::to_string(state().next_script++);
  record({{"call", "AddScriptToExecuteOnDocumentCreated"},
          {"webview", id},
          {"script", narrow(script)},
          {"id", script_id}});
  // The handler is optional. Without one the script is still numbered and recorded, but the host
  // has no way to learn the id from this call.
  if (handler) {
    // The reference keeps the handler alive until the posted step has run, as the host may release
    // its own right after this call returns.
    auto keep = ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::share(handler);
    // The id is captured by value because the local is gone by then. The widened string is a
    // temporary that lives until Invoke returns, so a handler that needs the id later must copy
    // it.
    post([keep, script_id] { keep->Invoke(S_OK, widen(script_id).c_str()); });
  }
  return S_OK;
}
// There is no table of scripts to search, so any id succeeds, and a test checks the pairing by
// comparing this id with the one recorded when the script was added.
HRESULT WebView::RemoveScriptToExecuteOnDocumentCreated(LPCWSTR script_id) {
  if (probe_only("ICoreWebView2::RemoveScriptToExecuteOnDocumentCreated")) return probed;
  record({{"call", "RemoveScriptToExecuteOnDocumentCreated"}, {"webview", id}, {"id", narrow(script_id)}});
  return S_OK;
}
// The text is neither parsed nor checked. It is recorded as a JSON string and not as a nested
// object, so a message of {"a":1} must be parsed a second time by whoever reads the record.
HRESULT WebView::PostWebMessageAsJson(LPCWSTR json) {
  if (probe_only("ICoreWebView2::PostWebMessageAsJson")) return probed;
  record({{"call", "PostWebMessageAsJson"}, {"webview", id}, {"json", narrow(json)}});
  return S_OK;
}
// The key here is "text" where the JSON variant has "json", so the record keeps the two kinds of
// message apart even when their content is the same.
HRESULT WebView::PostWebMessageAsString(LPCWSTR text) {
  if (probe_only("ICoreWebView2::PostWebMessageAsString")) return probed;
  record({{"call", "PostWebMessageAsString"}, {"webview", id}, {"text", narrow(text)}});
  return S_OK;
}
// Handlers for messages from the page to the host. The two PostWebMessage methods above go the
// other way and do not invoke them.
HRESULT WebView::add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                        EventRegistrationToken* token) {
  if (probe_only("ICoreWebView2::add_WebMessageReceived")) return probed;
  record({{"call", "add_WebMessageReceived"}, {"webview", id}});
  return web_message_received.add(handler, token);
}
HRESULT WebView::remove_WebMessageReceived(EventRegistrationToken token) {
  if (probe_only("ICoreWebView2::remove_WebMessageReceived")) return probed;
  record({{"call", "remove_WebMessageReceived"}, {"webview", id}});
  return web_message_received.remove(token);
}
// Kept in a list of its own; nothing in Navigate or commit reaches it.
HRESULT WebView::add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                        EventRegistrationToken* token) {
  if (probe_only("ICoreWebView2::add_NewWindowRequested")) return probed;
  record({{"call", "add_NewWindowRequested"}, {"webview", id}});
  return new_window_requested.add(handler, token);
}
HRESULT WebView::remove_NewWindowRequested(EventRegistrationToken token) {
  if (probe_only("ICoreWebView2::remove_NewWindowRequested")) return probed;
  record({{"call", "remove_NewWindowRequested"}, {"webview", id}});
  return new_window_requested.remove(token);
}
// Handlers and filters are separate state: adding a handler adds no filter, and removing it leaves
// the filters in place.
HRESULT WebView::add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                          EventRegistrationToken* token) {
  if (probe_only("ICoreWebView2::add_WebResourceRequested")) return probed;
  record({{"call", "add_WebResourceRequested"}, {"webview", id}});
  return web_resource_requested.add(handler, token);
}
HRESULT WebView::remove_WebResourceRequested(EventRegistrationToken token) {
  if (probe_only("ICoreWebView2::remove_WebResourceRequested")) return probed;
  record({{"call", "remove_WebResourceRequested"}, {"webview", id}});
  return web_resource_requested.remove(token);
}
HRESULT WebView::AddWebResourceRequestedFilter(LPCWSTR uri, WebResourceContext context) {
  if (probe_only("ICoreWebView2::AddWebResourceRequestedFilter")) return probed;
  if (!uri) return E_INVALIDARG;
  // No source kinds were given, so Document is filled in, and the last field is false where the
  // variant that takes kinds sets true. Equal filters are not merged: adding the same one twice
  // leaves two entries.
  filters.push_back({narrow(uri), context, WebResourceRequestSourceKinds::Document, false});
  record({{"call", "AddWebResourceRequestedFilter"},
          {"webview", id},
          {"uri", narrow(uri)},
          {"context", static_cast<int>(context)}});
  return S_OK;
}
HRESULT WebView::RemoveWebResourceRequestedFilter(LPCWSTR uri, WebResourceContext context) {
  if (probe_only("ICoreWebView2::RemoveWebResourceRequestedFilter")) return probed;
  std::string text = narrow(uri);
  std::erase_if(filters, [&](const ResourceFilter& f) { return f.uri == text && f.context == context; });
  // Recorded whether or not a filter matched, and without the context, so the line alone does not
  // show what was removed.
  record({{"call", "RemoveWebResourceRequestedFilter"}, {"webview", id}, {"uri", text}});
  return S_OK;
}
HRESULT WebView::AddWebResourceRequestedFilterWithRequestSourceKinds(LPCWSTR uri, WebResourceContext context,
                                                                     WebResourceRequestSourceKinds kinds) {
  if (probe_only("ICoreWebView2_22::AddWebResourceRequestedFilterWithRequestSourceKinds")) return probed;
  if (!uri) return E_INVALIDARG;
  // The uri is kept as the host wrote it, wildcards included; nothing is matched at this point.
  // The true marks an entry whose kinds the host chose itself.
  filters.push_back({narrow(uri), context, kinds, true});
  record({{"call", "AddWebResourceRequestedFilterWithRequestSourceKinds"},
          {"webview", id},
          {"uri", narrow(uri)},
          {"context", static_cast<int>(context)},
          {"sourceKinds", static_cast<std::uint32_t>(kinds)}});
  return S_OK;
}
HRESULT WebView::RemoveWebResourceRequestedFilterWithRequestSourceKinds(LPCWSTR uri, WebResourceContext context,
                                                                        WebResourceRequestSourceKinds kinds) {
  if (probe_only("ICoreWebView2_22::RemoveWebResourceRequestedFilterWithRequestSourceKinds")) return probed;
  std::string text = narrow(uri);
  // The kinds are compared as a whole value and not bit by bit, so a filter added for several
  // kinds stays when only one of them is passed. The last field, which tells how the filter was
  // added, plays no part.
  std::erase_if(filters, [&](const ResourceFilter& f) {
    return f.uri == text && f.context == context && f.source_kinds == kinds;
  });
  record({{"call", "RemoveWebResourceRequestedFilterWithRequestSourceKinds"}, {"webview", id}, {"uri", text}});
  return S_OK;
}
// Hands out a counted reference as get_Settings does, so the host must release it; the view's own
// environment_ is unchanged.
HRESULT WebView::get_Environment(ICoreWebView2Environment** out) {
  if (probe_only("ICoreWebView2_2::get_Environment")) return probed;
  if (!out) return E_POINTER;
  *out = ComPtr<ICoreWebView2Environment>(environment_).detach();
  return S_OK;
}
// Frames are announced through this list alone; commit tells nobody here about a new page.
HRESULT WebView::add_FrameCreated(ICoreWebView2FrameCreatedEventHandler* handler, EventRegistrationToken* token) {
  if (probe_only("ICoreWebView2_4::add_FrameCreated")) return probed;
  record({{"call", "add_FrameCreated"}, {"webview", id}});
  return frame_created.add(handler, token);
}
HRESULT WebView::remove_FrameCreated(EventRegistrationToken token) {
  if (probe_only("ICoreWebView2_4::remove_FrameCreated")) return probed;
  record({{"call", "remove_FrameCreated"}, {"webview", id}});
  return frame_created.remove(token);
}
HRESULT WebView::get_BrowserProcessId(UINT32* out) {
  if (probe_only("ICoreWebView2::get_BrowserProcessId")) return probed;
  if (!out) return E_POINTER;
  *out = GetCurrentProcessId();
  return S_OK;
}

// The slots the host has no use for: each records that it was called.
// clang-format off
HRESULT WebView::add_SourceChanged(IUnknown* h, EventRegistrationToken* t) { return add_unused("ICoreWebView2::add_SourceChanged", h, t); }
// The literal must name exactly this method and its interface: in probing mode it is all that
// reaches last_call, and a slip there would look like a slot out of order.
HRESULT WebView::remove_SourceChanged(EventRegistrationToken t) { return remove_unused("ICoreWebView2::remove_SourceChanged", t); }
HRESULT WebView::add_HistoryChanged(IUnknown* h, EventRegistrationToken* t) { return add_unused("ICoreWebView2::add_HistoryChanged", h, t); }
HRESULT WebView::remove_HistoryChanged(EventRegistrationToken t) { return remove_unused("ICoreWebView2::remove_HistoryChanged", t); }
// A host may register here and get S_OK with a token, yet commit raises only ContentLoading, so no
// completion follows a Navigate.
HRESULT WebView::add_NavigationCompleted(IUnknown* h, EventRegistrationToken* t) { return add_unused("ICoreWebView2::add_NavigationCompleted", h, t); }
HRESULT WebView::remove_NavigationCompleted(EventRegistrationToken t) { return remove_unused("ICoreWebView2::remove_NavigationCompleted", t); }
// The typed handler passes as a plain IUnknown and is dropped like the rest. It does not join
// navigation_starting, which holds main-page handlers only.
HRESULT WebView::add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* h, EventRegistrationToken* t) { return add_unused("ICoreWebView2::add_FrameNavigationStarting", h, t); }
HRESULT WebView::remove_FrameNavigationStarting(EventRegistrationToken t) { return remove_unused("ICoreWebView2::remove_FrameNavigationStarting", t); }
HRESULT WebView::add_FrameNavigationCompleted(IUnknown* h, EventRegistrationToken* t) { return add_unused("ICoreWebView2::add_FrameNavigationCompleted", h, t); }
HRESULT WebView::remove_FrameNavigationCompleted(EventRegistrationToken t) { return remove_unused("ICoreWebView2::remove_FrameNavigationCompleted", t); }
HRESULT WebView::add_ScriptDialogOpening(IUnknown* h, EventRegistrationToken* t) { return add_unused("ICoreWebView2::add_ScriptDialogOpening", h, t); }
HRESULT WebView::remove_ScriptDialogOpening(EventRegistrationToken t) { return remove_unused("ICoreWebView2::remove_ScriptDialogOpening", t); }
HRESULT WebView::add_PermissionRequested(IUnknown* h, EventRegistrationToken* t) { return add_unused("ICoreWebView2::add_PermissionRequested", h, t); }
HRESULT WebView::remove_PermissionRequested(EventRegistrationToken t) { return remove_unused("ICoreWebView2::remove_PermissionRequested", t); }
HRESULT WebView::add_ProcessFailed(IUnknown* h, EventRegistrationToken* t) { return add_unused("ICoreWebView2::add_ProcessFailed", h, t); }
HRESULT WebView::remove_ProcessFailed(EventRegistrationToken t) { return remove_unused("ICoreWebView2::remove_ProcessFailed", t); }
// The completion handler is dropped, so the E_NOTIMPL returned at once is the only answer; a host
// that waits for the callback waits for good. The script text is not recorded either.
HRESULT WebView::ExecuteScript(LPCWSTR, IUnknown*) { return unused("ICoreWebView2::ExecuteScript"); }
HRESULT WebView::CapturePreview(std::int32_t, IStream*, IUnknown*) { return unused("ICoreWebView2::CapturePreview"); }
HRESULT WebView::Reload() { return unused("ICoreWebView2::Reload"); }
HRESULT WebView::CallDevToolsProtocolMethod(LPCWSTR, LPCWSTR, IUnknown*) { return unused("ICoreWebView2::CallDevToolsProtocolMethod"); }
// The out value is left as the caller had it, so the result must be checked before the BOOL is
// read. The same goes for the other getters in this list.
HRESULT WebView::get_CanGoBack(BOOL*) { return unused("ICoreWebView2::get_CanGoBack"); }
HRESULT WebView::get_CanGoForward(BOOL*) { return unused("ICoreWebView2::get_CanGoForward"); }
HRESULT WebView::GoBack() { return unused("ICoreWebView2::GoBack"); }
HRESULT WebView::GoForward() { return unused("ICoreWebView2::GoForward"); }
HRESULT WebView::GetDevToolsProtocolEventReceiver(LPCWSTR, IUnknown**) { return unused("ICoreWebView2::GetDevToolsProtocolEventReceiver"); }
HRESULT WebView::Stop() { return unused("ICoreWebView2::Stop"); }
HRESULT WebView::add_DocumentTitleChanged(IUnknown* h, EventRegistrationToken* t) { return add_unused("ICoreWebView2::add_DocumentTitleChanged", h, t); }
HRESULT WebView::remove_DocumentTitleChanged(EventRegistrationToken t) { return remove_unused("ICoreWebView2::remove_DocumentTitleChanged", t); }
// No string is allocated, so there is nothing for the caller to free.
HRESULT WebView::get_DocumentTitle(LPWSTR*) { return unused("ICoreWebView2::get_DocumentTitle"); }
HRESULT WebView::AddHostObjectToScript(LPCWSTR, VARIANT*) { return unused("ICoreWebView2::AddHostObjectToScript"); }
HRESULT WebView::RemoveHostObjectFromScript(LPCWSTR) { return unused("ICoreWebView2::RemoveHostObjectFromScript"); }
HRESULT WebView::OpenDevToolsWindow() { return unused("ICoreWebView2::OpenDevToolsWindow"); }
HRESULT WebView::add_ContainsFullScreenElementChanged(IUnknown* h, EventRegistrationToken* t) { return add_unused("ICoreWebView2::add_ContainsFullScreenElementChanged", h, t); }
HRESULT WebView::remove_ContainsFullScreenElementChanged(EventRegistrationToken t) { return remove_unused("ICoreWebView2::remove_ContainsFullScreenElementChanged", t); }
HRESULT WebView::get_ContainsFullScreenElement(BOOL*) { return unused("ICoreWebView2::get_ContainsFullScreenElement"); }
HRESULT WebView::add_WindowCloseRequested(IUnknown* h, EventRegistrationToken* t) { return add_unused("ICoreWebView2::add_WindowCloseRequested", h, t); }
HRESULT WebView::remove_WindowCloseRequested(EventRegistrationToken t) { return remove_unused("ICoreWebView2::remove_WindowCloseRequested", t); }
HRESULT WebView::add_WebResourceResponseReceived(IUnknown* h, EventRegistrationToken* t) { return add_unused("ICoreWebView2_2::add_WebResourceResponseReceived", h, t); }
HRESULT WebView::remove_WebResourceResponseReceived(EventRegistrationToken t) { return remove_unused("ICoreWebView2_2::remove_WebResourceResponseReceived", t); }
// The request is not looked at: unlike Navigate, this takes no navigation number and posts no
// commit.
HRESULT WebView::NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest*) { return unused("ICoreWebView2_2::NavigateWithWebResourceRequest"); }
HRESULT WebView::add_DOMContentLoaded(IUnknown* h, EventRegistrationToken* t) { return add_unused("ICoreWebView2_2::add_DOMContentLoaded", h, t); }
HRESULT WebView::remove_DOMContentLoaded(EventRegistrationToken t) { return remove_unused("ICoreWebView2_2::remove_DOMContentLoaded", t); }
HRESULT WebView::get_CookieManager(IUnknown**) { return unused("ICoreWebView2_2::get_CookieManager"); }
HRESULT WebView::TrySuspend(IUnknown*) { return unused("ICoreWebView2_3::TrySuspend"); }
HRESULT WebView::Resume() { return unused("ICoreWebView2_3::Resume"); }
HRESULT WebView::get_IsSuspended(BOOL*) { return unused("ICoreWebView2_3::get_IsSuspended"); }
// Neither the host name nor the folder gets into the record, only the fact of the call, and an
// address under such a name is treated by Navigate like any other.
HRESULT WebView::SetVirtualHostNameToFolderMapping(LPCWSTR, LPCWSTR, std::int32_t) { return unused("ICoreWebView2_3::SetVirtualHostNameToFolderMapping"); }
HRESULT WebView::ClearVirtualHostNameToFolderMapping(LPCWSTR) { return unused("ICoreWebView2_3::ClearVirtualHostNameToFolderMapping"); }
HRESULT WebView::add_DownloadStarting(IUnknown* h, EventRegistrationToken* t) { return add_unused("ICoreWebView2_4::add_DownloadStarting", h, t); }
HRESULT WebView::remove_DownloadStarting(EventRegistrationToken t) { return remove_unused("ICoreWebView2_4::remove_DownloadStarting", t); }
// From here to the end the slots are declared without parameters and all go through unused. The
// add methods among them therefore fail with E_NOTIMPL and give no token, where the earlier ones
// succeed. A slot the host comes to need must first get its real signature.
HRESULT WebView::add_ClientCertificateRequested() { return unused("ICoreWebView2_5::add_ClientCertificateRequested"); }
HRESULT WebView::remove_ClientCertificateRequested() { return unused("ICoreWebView2_5::remove_ClientCertificateRequested"); }
HRESULT WebView::OpenTaskManagerWindow() { return unused("ICoreWebView2_6::OpenTaskManagerWindow"); }
HRESULT WebView::PrintToPdf() { return unused("ICoreWebView2_7::PrintToPdf"); }
HRESULT WebView::add_IsMutedChanged() { return unused("ICoreWebView2_8::add_IsMutedChanged"); }
HRESULT WebView::remove_IsMutedChanged() { return unused("ICoreWebView2_8::remove_IsMutedChanged"); }
HRESULT WebView::get_IsMuted() { return unused("ICoreWebView2_8::get_IsMuted"); }
HRESULT WebView::put_IsMuted() { return unused("ICoreWebView2_8::put_IsMuted"); }
HRESULT WebView::add_IsDocumentPlayingAudioChanged() { return unused("ICoreWebView2_8::add_IsDocumentPlayingAudioChanged"); }
HRESULT WebView::remove_IsDocumentPlayingAudioChanged() { return unused("ICoreWebView2_8::remove_IsDocumentPlayingAudioChanged"); }
HRESULT WebView::get_IsDocumentPlayingAudio() { return unused("ICoreWebView2_8::get_IsDocumentPlayingAudio"); }
HRESULT WebView::add_IsDefaultDownloadDialogOpenChanged() { return unused("ICoreWebView2_9::add_IsDefaultDownloadDialogOpenChanged"); }
HRESULT WebView::remove_IsDefaultDownloadDialogOpenChanged() { return unused("ICoreWebView2_9::remove_IsDefaultDownloadDialogOpenChanged"); }
HRESULT WebView::get_IsDefaultDownloadDialogOpen() { return unused("ICoreWebView2_9::get_IsDefaultDownloadDialogOpen"); }
HRESULT WebView::OpenDefaultDownloadDialog() { return unused("ICoreWebView2_9::OpenDefaultDownloadDialog"); }
HRESULT WebView::CloseDefaultDownloadDialog() { return unused("ICoreWebView2_9::CloseDefaultDownloadDialog"); }
HRESULT WebView::get_DefaultDownloadDialogCornerAlignment() { return unused("ICoreWebView2_9::get_DefaultDownloadDialogCornerAlignment"); }
HRESULT WebView::put_DefaultDownloadDialogCornerAlignment() { return unused("ICoreWebView2_9::put_DefaultDownloadDialogCornerAlignment"); }
HRESULT WebView::get_DefaultDownloadDialogMargin() { return unused("ICoreWebView2_9::get_DefaultDownloadDialogMargin"); }
HRESULT WebView::put_DefaultDownloadDialogMargin() { return unused("ICoreWebView2_9::put_DefaultDownloadDialogMargin"); }
HRESULT WebView::add_BasicAuthenticationRequested() { return unused("ICoreWebView2_10::add_BasicAuthenticationRequested"); }
HRESULT WebView::remove_BasicAuthenticationRequested() { return unused("ICoreWebView2_10::remove_BasicAuthenticationRequested"); }
HRESULT WebView::CallDevToolsProtocolMethodForSession() { return unused("ICoreWebView2_11::CallDevToolsProtocolMethodForSession"); }
HRESULT WebView::add_ContextMenuRequested() { return unused("ICoreWebView2_11::add_ContextMenuRequested"); }
HRESULT WebView::remove_ContextMenuRequested() { return unused("ICoreWebView2_11::remove_ContextMenuRequested"); }
HRESULT WebView::add_StatusBarTextChanged() { return unused("ICoreWebView2_12::add_StatusBarTextChanged"); }
HRESULT WebView::remove_StatusBarTextChanged() { return unused("ICoreWebView2_12::remove_StatusBarTextChanged"); }
HRESULT WebView::get_StatusBarText() { return unused("ICoreWebView2_12::get_StatusBarText"); }
HRESULT WebView::get_Profile() { return unused("ICoreWebView2_13::get_Profile"); }
HRESULT WebView::add_ServerCertificateErrorDetected() { return unused("ICoreWebView2_14::add_ServerCertificateErrorDetected"); }
HRESULT WebView::remove_ServerCertificateErrorDetected() { return unused("ICoreWebView2_14::remove_ServerCertificateErrorDetected"); }
HRESULT WebView::ClearServerCertificateErrorActions() { return unused("ICoreWebView2_14::ClearServerCertificateErrorActions"); }
HRESULT WebView::add_FaviconChanged() { return unused("ICoreWebView2_15::add_FaviconChanged"); }
HRESULT WebView::remove_FaviconChanged() { return unused("ICoreWebView2_15::remove_FaviconChanged"); }
HRESULT WebView::get_FaviconUri() { return unused("ICoreWebView2_15::get_FaviconUri"); }
HRESULT WebView::GetFavicon() { return unused("ICoreWebView2_15::GetFavicon"); }
HRESULT WebView::Print() { return unused("ICoreWebView2_16::Print"); }
HRESULT WebView::ShowPrintUI() { return unused("ICoreWebView2_16::ShowPrintUI"); }
HRESULT WebView::PrintToPdfStream() { return unused("ICoreWebView2_16::PrintToPdfStream"); }
HRESULT WebView::PostSharedBufferToScript() { return unused("ICoreWebView2_17::PostSharedBufferToScript"); }
HRESULT WebView::add_LaunchingExternalUriScheme() { return unused("ICoreWebView2_18::add_LaunchingExternalUriScheme"); }
HRESULT WebView::remove_LaunchingExternalUriScheme() { return unused("ICoreWebView2_18::remove_LaunchingExternalUriScheme"); }
HRESULT WebView::get_MemoryUsageTargetLevel() { return unused("ICoreWebView2_19::get_MemoryUsageTargetLevel"); }
HRESULT WebView::put_MemoryUsageTargetLevel() { return unused("ICoreWebView2_19::put_MemoryUsageTargetLevel"); }
HRESULT WebView::get_FrameId() { return unused("ICoreWebView2_20::get_FrameId"); }
// The list stops at ICoreWebView2_21 because the two ICoreWebView2_22 methods have real bodies,
// next to the other filter methods above.
HRESULT WebView::ExecuteScriptWithResult() { return unused("ICoreWebView2_21::ExecuteScriptWithResult"); }
// clang-format on

}  // namespace veskor::webview2::standin
