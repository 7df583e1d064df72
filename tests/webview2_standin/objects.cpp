#include "objects.h"

#include <shlwapi.h>

namespace veskor::webview2::standin {

using nlohmann::json;

namespace {

// Turns a bool into the TRUE or FALSE that COM callers expect; a null `out` is reported, not
// written to.
HRESULT out_flag(BOOL* out, bool value) {
  if (!out) return E_POINTER;
  *out = value ? TRUE : FALSE;
  return S_OK;
}

// Hands out an object by the COM rule: the caller gets a reference of its own and must release it.
// An empty pointer gives null with S_OK, as for a response that was not set.
template <class Interface, class Implementation>
HRESULT out_object(Interface** out, const ComPtr<Implementation>& object) {
  if (!out) return E_POINTER;
  *out = object.get();
  if (*out) (*out)->AddRef();
  return S_OK;
}

// "Name: value" lines, as CreateWebResourceResponse takes them.
std::vector<std::pair<std::string, std::string>> parse_header_block(std::string_view block) {
  // "A: 1\r\nB:2" becomes {"A", "1"} and {"B", "2"}. A vector keeps the order and repeated names,
  // such as two Set-Cookie lines.
  std::vector<std::pair<std::string, std::string>> headers;
  while (!block.empty()) {
    std::size_t end = block.find('\n');
    std::string_view line = block.substr(0, end);
    // A last line without a newline takes the rest of the block and leaves it empty, which ends
    // the loop.
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + 1);
    // Lines may end in CRLF; the split at the newline leaves the carriage return behind.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The first colon divides the line, so a value may hold more of them: "Time: 10:30" gives
    // "Time" and "10:30".
    std::size_t colon = line.find(':');
    // Blank lines and lines without a colon are left out without an error.
    if (colon == std::string_view::npos) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return headers;
}

}  // namespace

// Deferral

HRESULT Deferral::Complete() {
  if (probe_only("ICoreWebView2Deferral::Complete")) return probed;
  // Emptied before the step runs, so a second Complete, even one made from inside the step, does
  // nothing. The step is destroyed right after it, which drops the reference it holds to the event
  // arguments.
  if (auto step = std::exchange(on_complete_, nullptr)) step();
  return S_OK;
}

// Headers

HRESULT RequestHeaders::GetHeader(LPCWSTR name, LPWSTR* value) {
  if (probe_only("ICoreWebView2HttpRequestHeaders::GetHeader")) return probed;
  auto found = headers.find(narrow(name));
  // `value` is not written for a missing header, so the host must look at the result first.
  if (found == headers.end()) return E_INVALIDARG;
  return out_string(value, found->second);
}
HRESULT RequestHeaders::GetHeaders(LPCWSTR, IUnknown**) {
  if (probe_only("ICoreWebView2HttpRequestHeaders::GetHeaders")) return probed;
  // Overridden because the interface demands it; a host that calls it learns that it is not there.
  return E_NOTIMPL;
}
HRESULT RequestHeaders::Contains(LPCWSTR name, BOOL* contains) {
  if (probe_only("ICoreWebView2HttpRequestHeaders::Contains")) return probed;
  return out_flag(contains, headers.contains(narrow(name)));
}
HRESULT RequestHeaders::SetHeader(LPCWSTR name, LPCWSTR value) {
  if (probe_only("ICoreWebView2HttpRequestHeaders::SetHeader")) return probed;
  // Replaces the value of a header that is already set, where AppendHeader on a response adds
  // another.
  headers[narrow(name)] = narrow(value);
  return S_OK;
}
HRESULT RequestHeaders::RemoveHeader(LPCWSTR name) {
  if (probe_only("ICoreWebView2HttpRequestHeaders::RemoveHeader")) return probed;
  // Removing a header that is not there also succeeds.
  headers.erase(narrow(name));
  return S_OK;
}
HRESULT RequestHeaders::GetIterator(IUnknown**) {
  if (probe_only("ICoreWebView2HttpRequestHeaders::GetIterator")) return probed;
  return E_NOTIMPL;
}

HRESULT ResponseHeaders::AppendHeader(LPCWSTR name, LPCWSTR value) {
  if (probe_only("ICoreWebView2HttpResponseHeaders::AppendHeader")) return probed;
  // Keeps headers of the same name side by side, in the order they were added.
  headers.emplace_back(narrow(name), narrow(value));
  return S_OK;
}
HRESULT ResponseHeaders::Contains(LPCWSTR name, BOOL* contains) {
  if (probe_only("ICoreWebView2HttpResponseHeaders::Contains")) return probed;
  std::string wanted = narrow(name);
  return out_flag(contains, std::ranges::any_of(headers, [&](const auto& h) { return h.first == wanted; }));
}
HRESULT ResponseHeaders::GetHeader(LPCWSTR name, LPWSTR* value) {
  if (probe_only("ICoreWebView2HttpResponseHeaders::GetHeader")) return probed;
  std::string wanted = narrow(name);
  // The first header of that name wins: after appending Set-Cookie with a and then b, this gives
  // a.
  for (const auto& [header, text] : headers) {
    if (header == wanted) return out_string(value, text);
  }
  return E_INVALIDARG;
}
HRESULT ResponseHeaders::GetHeaders(LPCWSTR, IUnknown**) {
  if (probe_only("ICoreWebView2HttpResponseHeaders::GetHeaders")) return probed;
  return E_NOTIMPL;
}
HRESULT ResponseHeaders::GetIterator(IUnknown**) {
  if (probe_only("ICoreWebView2HttpResponseHeaders::GetIterator")) return probed;
  return E_NOTIMPL;
}

// Request and response

HRESULT Request::get_Uri(LPWSTR* out) {
  if (probe_only("ICoreWebView2WebResourceRequest::get_Uri")) return probed;
  // The caller gets the text through out_string, as with the other string getters here.
  return out_string(out, uri);
}
HRESULT Request::put_Uri(LPCWSTR value) {
  if (probe_only("ICoreWebView2WebResourceRequest::put_Uri")) return probed;
  uri = narrow(value);
  return S_OK;
}
HRESULT Request::get_Method(LPWSTR* out) {
  if (probe_only("ICoreWebView2WebResourceRequest::get_Method")) return probed;
  return out_string(out, method);
}
HRESULT Request::put_Method(LPCWSTR value) {
  if (probe_only("ICoreWebView2WebResourceRequest::put_Method")) return probed;
  method = narrow(value);
  return S_OK;
}
HRESULT Request::get_Content(IStream** content) {
  if (probe_only("ICoreWebView2WebResourceRequest::get_Content")) return probed;
  if (!content) return E_POINTER;
  *content = nullptr;
  return S_OK;
}
HRESULT Request::put_Content(IStream*) {
  if (probe_only("ICoreWebView2WebResourceRequest::put_Content")) return probed;
  // Refused, so get_Content goes on giving null.
  return E_NOTIMPL;
}
HRESULT Request::get_Headers(ICoreWebView2HttpRequestHeaders** out) {
  if (probe_only("ICoreWebView2WebResourceRequest::get_Headers")) return probed;
  // Gives the request's own header object, so what the host changes in it is still there on the
  // next call.
  return out_object(out, request_headers);
}

HRESULT Response::get_Content(IStream** out) {
  if (probe_only("ICoreWebView2WebResourceResponse::get_Content")) return probed;
  // The same stream each time, with its one read position; the driver rewinds it before it reads
  // the body.
  return out_object(out, content);
}
HRESULT Response::put_Content(IStream* value) {
  if (probe_only("ICoreWebView2WebResourceResponse::put_Content")) return probed;
  // Holds its own reference, since the host may release the stream right after this call.
  content = ComPtr<IStream>::share(value);
  return S_OK;
}
HRESULT Response::get_Headers(ICoreWebView2HttpResponseHeaders** out) {
  if (probe_only("ICoreWebView2WebResourceResponse::get_Headers")) return probed;
  // Gives the response's own headers, so AppendHeader on them changes what the driver later
  // describes.
  return out_object(out, response_headers);
}
HRESULT Response::get_StatusCode(int* out) {
  if (probe_only("ICoreWebView2WebResourceResponse::get_StatusCode")) return probed;
  // Numbers are written directly, so the null check that out_flag and out_object make is repeated
  // here.
  if (!out) return E_POINTER;
  *out = status;
  return S_OK;
}
HRESULT Response::put_StatusCode(int value) {
  if (probe_only("ICoreWebView2WebResourceResponse::put_StatusCode")) return probed;
  status = value;
  return S_OK;
}
HRESULT Response::get_ReasonPhrase(LPWSTR* out) {
  if (probe_only("ICoreWebView2WebResourceResponse::get_ReasonPhrase")) return probed;
  return out_string(out, reason);
}
HRESULT Response::put_ReasonPhrase(LPCWSTR value) {
  if (probe_only("ICoreWebView2WebResourceResponse::put_ReasonPhrase")) return probed;
  reason = narrow(value);
  return S_OK;
}

// Event arguments

HRESULT NavigationStartingArgs::get_Uri(LPWSTR* out) {
  if (probe_only("ICoreWebView2NavigationStartingEventArgs::get_Uri")) return probed;
  return out_string(out, uri);
}
HRESULT NavigationStartingArgs::get_IsUserInitiated(BOOL* out) {
  if (probe_only("ICoreWebView2NavigationStartingEventArgs::get_IsUserInitiated")) return probed;
  return out_flag(out, user_initiated);
}
HRESULT NavigationStartingArgs::get_IsRedirected(BOOL* out) {
  if (probe_only("ICoreWebView2NavigationStartingEventArgs::get_IsRedirected")) return probed;
  return out_flag(out, redirected);
}
HRESULT NavigationStartingArgs::get_RequestHeaders(ICoreWebView2HttpRequestHeaders** out) {
  if (probe_only("ICoreWebView2NavigationStartingEventArgs::get_RequestHeaders")) return probed;
  // A new, empty set on each call: what the host writes into it does not reach the next call.
  // out_object adds the caller's reference before the temporary one goes.
  return out_object(out, make<RequestHeaders>());
}
HRESULT NavigationStartingArgs::get_Cancel(BOOL* out) {
  if (probe_only("ICoreWebView2NavigationStartingEventArgs::get_Cancel")) return probed;
  return out_flag(out, cancel);
}
HRESULT NavigationStartingArgs::put_Cancel(BOOL value) {
  if (probe_only("ICoreWebView2NavigationStartingEventArgs::put_Cancel")) return probed;
  // BOOL is an integer, so any nonzero value counts as TRUE. The driver looks at this once after
  // all handlers have run, so the last one to set it decides.
  cancel = value != FALSE;
  return S_OK;
}
HRESULT ContentLoadingArgs::get_IsErrorPage(BOOL* out) {
  if (probe_only("ICoreWebView2ContentLoadingEventArgs::get_IsErrorPage")) return probed;
  // The driver does not set this flag itself; it reports whatever the arguments were filled with.
  return out_flag(out, error_page);
}
HRESULT ContentLoadingArgs::get_NavigationId(UINT64* out) {
  if (probe_only("ICoreWebView2ContentLoadingEventArgs::get_NavigationId")) return probed;
  if (!out) return E_POINTER;
  *out = navigation_id;
  return S_OK;
}
HRESULT NavigationStartingArgs::get_NavigationId(UINT64* out) {
  if (probe_only("ICoreWebView2NavigationStartingEventArgs::get_NavigationId")) return probed;
  // The driver takes this number from a running count and passes the same one on when the
  // navigation commits.
  if (!out) return E_POINTER;
  *out = navigation_id;
  return S_OK;
}

HRESULT NewWindowRequestedArgs::get_Uri(LPWSTR* out) {
  if (probe_only("ICoreWebView2NewWindowRequestedEventArgs::get_Uri")) return probed;
  return out_string(out, uri);
}
HRESULT NewWindowRequestedArgs::put_NewWindow(ICoreWebView2* value) {
  if (probe_only("ICoreWebView2NewWindowRequestedEventArgs::put_NewWindow")) return probed;
  // The driver reports only whether a window is set, not which one. Setting null takes an earlier
  // one away.
  new_window = ComPtr<ICoreWebView2>::share(value);
  return S_OK;
}
HRESULT NewWindowRequestedArgs::get_NewWindow(ICoreWebView2** out) {
  if (probe_only("ICoreWebView2NewWindowRequestedEventArgs::get_NewWindow")) return probed;
  return out_object(out, new_window);
}
HRESULT NewWindowRequestedArgs::put_Handled(BOOL value) {
  if (probe_only("ICoreWebView2NewWindowRequestedEventArgs::put_Handled")) return probed;
  // Read by the driver when the handlers return and, for a deferred request, again when the
  // deferral completes.
  handled = value != FALSE;
  return S_OK;
}
HRESULT NewWindowRequestedArgs::get_Handled(BOOL* out) {
  if (probe_only("ICoreWebView2NewWindowRequestedEventArgs::get_Handled")) return probed;
  return out_flag(out, handled);
}
HRESULT NewWindowRequestedArgs::get_IsUserInitiated(BOOL* out) {
  if (probe_only("ICoreWebView2NewWindowRequestedEventArgs::get_IsUserInitiated")) return probed;
  return out_flag(out, user_initiated);
}
HRESULT NewWindowRequestedArgs::GetDeferral(ICoreWebView2Deferral** out) {
  if (probe_only("ICoreWebView2NewWindowRequestedEventArgs::GetDeferral")) return probed;
  if (!out) return E_POINTER;
  // Stays TRUE once set, even after the deferral completes. It tells the driver's answer that the
  // host may decide later.
  deferred = true;
  *out = make<Deferral>([this, self = ComPtr<NewWindowRequestedArgs>::share(this)] {
           // The captured `self` keeps these arguments alive until Complete, long after the driver
           // has let go of them. The function is empty when the arguments were not made by the
           // driver.
           if (on_deferral_complete) on_deferral_complete();
         }).detach();
  return S_OK;
}
HRESULT NewWindowRequestedArgs::get_WindowFeatures(IUnknown** out) {
  if (probe_only("ICoreWebView2NewWindowRequestedEventArgs::get_WindowFeatures")) return probed;
  // Cleared although the call fails, so a host that releases the pointer anyway does not release a
  // stray value.
  if (!out) return E_POINTER;
  *out = nullptr;
  return E_NOTIMPL;
}

HRESULT WebMessageReceivedArgs::get_Source(LPWSTR* out) {
  if (probe_only("ICoreWebView2WebMessageReceivedEventArgs::get_Source")) return probed;
  return out_string(out, source);
}
HRESULT WebMessageReceivedArgs::get_WebMessageAsJson(LPWSTR* out) {
  if (probe_only("ICoreWebView2WebMessageReceivedEventArgs::get_WebMessageAsJson")) return probed;
  // Filled for strings and other values alike, so this is the form to read when the kind of
  // message is unknown.
  return out_string(out, json);
}
HRESULT WebMessageReceivedArgs::TryGetWebMessageAsString(LPWSTR* out) {
  if (probe_only("ICoreWebView2WebMessageReceivedEventArgs::TryGetWebMessageAsString")) return probed;
  if (!out) return E_POINTER;
  *out = nullptr;
  // Only a posted string has text. For an object such as {"a": 1} the host gets E_INVALIDARG, with
  // `out` already null, and reads the JSON instead.
  if (!text) return E_INVALIDARG;
  return out_string(out, *text);
}

HRESULT WebResourceRequestedArgs::get_Request(ICoreWebView2WebResourceRequest** out) {
  if (probe_only("ICoreWebView2WebResourceRequestedEventArgs::get_Request")) return probed;
  return out_object(out, request);
}
HRESULT WebResourceRequestedArgs::get_Response(ICoreWebView2WebResourceResponse** out) {
  if (probe_only("ICoreWebView2WebResourceRequestedEventArgs::get_Response")) return probed;
  // Null until a handler puts a response; a second handler can see here what the first one set.
  return out_object(out, response);
}
HRESULT WebResourceRequestedArgs::put_Response(ICoreWebView2WebResourceResponse* value) {
  if (probe_only("ICoreWebView2WebResourceRequestedEventArgs::put_Response")) return probed;
  // The last response put is the one described. Null takes it away, and the request then counts as
  // unanswered.
  response = ComPtr<ICoreWebView2WebResourceResponse>::share(value);
  return S_OK;
}
HRESULT WebResourceRequestedArgs::GetDeferral(ICoreWebView2Deferral** out) {
  if (probe_only("ICoreWebView2WebResourceRequestedEventArgs::GetDeferral")) return probed;
  if (!out) return E_POINTER;
  // Makes the driver answer with a null response and leave the real one to the record.
  deferred = true;
  *out = make<Deferral>([this, self = ComPtr<WebResourceRequestedArgs>::share(this)] {
           // As for new windows, `self` keeps the arguments alive. The driver's function reads the
           // response at this moment, so one put after Complete is not seen.
           if (on_deferral_complete) on_deferral_complete();
         }).detach();
  return S_OK;
}
HRESULT WebResourceRequestedArgs::get_ResourceContext(WebResourceContext* out) {
  if (probe_only("ICoreWebView2WebResourceRequestedEventArgs::get_ResourceContext")) return probed;
  // Hands back the context the driver's event named, which is also the one the filters were
  // checked against.
  if (!out) return E_POINTER;
  *out = context;
  return S_OK;
}

HRESULT FrameCreatedArgs::get_Frame(ICoreWebView2Frame** out) {
  if (probe_only("ICoreWebView2FrameCreatedEventArgs::get_Frame")) return probed;
  // The same object the webview keeps in its list of frames, so a handler added through it gets
  // that frame's later messages.
  return out_object(out, frame);
}

// Frame

HRESULT Frame::get_Name(LPWSTR* out) {
  if (probe_only("ICoreWebView2Frame::get_Name")) return probed;
  return out_string(out, name_);
}
HRESULT Frame::add_NameChanged(IUnknown*, EventRegistrationToken*) {
  if (probe_only("ICoreWebView2Frame::add_NameChanged")) return probed;
  // Fails without keeping the handler, so the host must not count on hearing of a new name; the
  // same goes for the other E_NOTIMPL events of this class.
  return E_NOTIMPL;
}
HRESULT Frame::remove_NameChanged(EventRegistrationToken) {
  if (probe_only("ICoreWebView2Frame::remove_NameChanged")) return probed;
  return E_NOTIMPL;
}
HRESULT Frame::AddHostObjectToScriptWithOrigins(LPCWSTR, VARIANT*, UINT32, LPCWSTR*) {
  if (probe_only("ICoreWebView2Frame::AddHostObjectToScriptWithOrigins")) return probed;
  return E_NOTIMPL;
}
HRESULT Frame::RemoveHostObjectFromScript(LPCWSTR) {
  if (probe_only("ICoreWebView2Frame::RemoveHostObjectFromScript")) return probed;
  return E_NOTIMPL;
}
HRESULT Frame::add_Destroyed(IUnknown*, EventRegistrationToken*) {
  if (probe_only("ICoreWebView2Frame::add_Destroyed")) return probed;
  return E_NOTIMPL;
}
HRESULT Frame::remove_Destroyed(EventRegistrationToken) {
  if (probe_only("ICoreWebView2Frame::remove_Destroyed")) return probed;
  return E_NOTIMPL;
}
HRESULT Frame::IsDestroyed(BOOL* out) {
  if (probe_only("ICoreWebView2Frame::IsDestroyed")) return probed;
  return out_flag(out, false);
}
HRESULT Frame::add_NavigationStarting(IUnknown*, EventRegistrationToken*) {
  // From here on the probe names say ICoreWebView2Frame2, the interface that declares the method,
  // though one class implements both.
  if (probe_only("ICoreWebView2Frame2::add_NavigationStarting")) return probed;
  return E_NOTIMPL;
}
HRESULT Frame::remove_NavigationStarting(EventRegistrationToken) {
  if (probe_only("ICoreWebView2Frame2::remove_NavigationStarting")) return probed;
  return E_NOTIMPL;
}
HRESULT Frame::add_ContentLoading(IUnknown*, EventRegistrationToken*) {
  if (probe_only("ICoreWebView2Frame2::add_ContentLoading")) return probed;
  return E_NOTIMPL;
}
HRESULT Frame::remove_ContentLoading(EventRegistrationToken) {
  if (probe_only("ICoreWebView2Frame2::remove_ContentLoading")) return probed;
  return E_NOTIMPL;
}
HRESULT Frame::add_NavigationCompleted(IUnknown*, EventRegistrationToken*) {
  if (probe_only("ICoreWebView2Frame2::add_NavigationCompleted")) return probed;
  return E_NOTIMPL;
}
HRESULT Frame::remove_NavigationCompleted(EventRegistrationToken) {
  if (probe_only("ICoreWebView2Frame2::remove_NavigationCompleted")) return probed;
  return E_NOTIMPL;
}
HRESULT Frame::add_DOMContentLoaded(IUnknown*, EventRegistrationToken*) {
  if (probe_only("ICoreWebView2Frame2::add_DOMContentLoaded")) return probed;
  return E_NOTIMPL;
}
HRESULT Frame::remove_DOMContentLoaded(EventRegistrationToken) {
  if (probe_only("ICoreWebView2Frame2::remove_DOMContentLoaded")) return probed;
  return E_NOTIMPL;
}
HRESULT Frame::ExecuteScript(LPCWSTR, IUnknown*) {
  if (probe_only("ICoreWebView2Frame2::ExecuteScript")) return probed;
  // There is no script engine behind a frame; what the host sends can be seen through the two Post
  // methods below.
  return E_NOTIMPL;
}
HRESULT Frame::PostWebMessageAsJson(LPCWSTR value) {
  if (probe_only("ICoreWebView2Frame2::PostWebMessageAsJson")) return probed;
  // There is no page to receive the message, so the record is where a test finds it, under the
  // frame's name.
  record({{"call", "Frame.PostWebMessageAsJson"}, {"frame", name_}, {"json", narrow(value)}});
  return S_OK;
}
HRESULT Frame::PostWebMessageAsString(LPCWSTR value) {
  if (probe_only("ICoreWebView2Frame2::PostWebMessageAsString")) return probed;
  // Uses the key "text" where the JSON form uses "json", so a test sees how the host sent it.
  record({{"call", "Frame.PostWebMessageAsString"}, {"frame", name_}, {"text", narrow(value)}});
  return S_OK;
}
HRESULT Frame::add_WebMessageReceived(ICoreWebView2FrameWebMessageReceivedEventHandler* handler,
                                      EventRegistrationToken* token) {
  if (probe_only("ICoreWebView2Frame2::add_WebMessageReceived")) return probed;
  // Recorded before the handler is added, so the call shows even if adding it fails.
  record({{"call", "Frame.add_WebMessageReceived"}, {"frame", name_}});
  // The driver walks this list for a webMessage that names the frame; the webview's own handlers
  // are a separate list.
  return message_handlers.add(handler, token);
}
HRESULT Frame::remove_WebMessageReceived(EventRegistrationToken token) {
  if (probe_only("ICoreWebView2Frame2::remove_WebMessageReceived")) return probed;
  record({{"call", "Frame.remove_WebMessageReceived"}, {"frame", name_}});
  // The token is the one that add_WebMessageReceived gave out for the same frame.
  return message_handlers.remove(token);
}

// Settings: every flag is TRUE until the host puts it.

HRESULT Settings::get_flag(const char* method, const char* name, BOOL* value) {
  // `method` is the full name for probing, while `name` is the key the value is kept under.
  if (probe_only(method)) return probed;
  auto found = flags_.find(name);
  // A flag without an entry has not been put and reads as TRUE. After put_IsScriptEnabled(FALSE)
  // there is an entry with false, and this gives FALSE.
  return out_flag(value, found == flags_.end() || found->second);
}
HRESULT Settings::put_flag(const char* method, const char* name, BOOL value) {
  if (probe_only(method)) return probed;
  // Kept as a bool, so 1 and any other nonzero value read back as TRUE.
  flags_[name] = value != FALSE;
  // The line is built from the key: "IsStatusBarEnabled" is recorded as
  // "Settings.put_IsStatusBarEnabled", with the webview's id to tell the settings of several views
  // apart.
  record({{"call", std::string("Settings.put_") + name}, {"webview", webview_}, {"value", value != FALSE}});
  return S_OK;
}

// clang-format off
HRESULT Settings::get_IsScriptEnabled(BOOL* v) { return get_flag("ICoreWebView2Settings::get_IsScriptEnabled", "IsScriptEnabled", v); }
// A getter and its setter must use the same key. If they differed, the getter would find no entry
// and go on saying TRUE.
HRESULT Settings::put_IsScriptEnabled(BOOL v) { return put_flag("ICoreWebView2Settings::put_IsScriptEnabled", "IsScriptEnabled", v); }
HRESULT Settings::get_IsWebMessageEnabled(BOOL* v) { return get_flag("ICoreWebView2Settings::get_IsWebMessageEnabled", "IsWebMessageEnabled", v); }
HRESULT Settings::put_IsWebMessageEnabled(BOOL v) { return put_flag("ICoreWebView2Settings::put_IsWebMessageEnabled", "IsWebMessageEnabled", v); }
HRESULT Settings::get_AreDefaultScriptDialogsEnabled(BOOL* v) { return get_flag("ICoreWebView2Settings::get_AreDefaultScriptDialogsEnabled", "AreDefaultScriptDialogsEnabled", v); }
HRESULT Settings::put_AreDefaultScriptDialogsEnabled(BOOL v) { return put_flag("ICoreWebView2Settings::put_AreDefaultScriptDialogsEnabled", "AreDefaultScriptDialogsEnabled", v); }
HRESULT Settings::get_IsStatusBarEnabled(BOOL* v) { return get_flag("ICoreWebView2Settings::get_IsStatusBarEnabled", "IsStatusBarEnabled", v); }
HRESULT Settings::put_IsStatusBarEnabled(BOOL v) { return put_flag("ICoreWebView2Settings::put_IsStatusBarEnabled", "IsStatusBarEnabled", v); }
HRESULT Settings::get_AreDevToolsEnabled(BOOL* v) { return get_flag("ICoreWebView2Settings::get_AreDevToolsEnabled", "AreDevToolsEnabled", v); }
HRESULT Settings::put_AreDevToolsEnabled(BOOL v) { return put_flag("ICoreWebView2Settings::put_AreDevToolsEnabled", "AreDevToolsEnabled", v); }
HRESULT Settings::get_AreDefaultContextMenusEnabled(BOOL* v) { return get_flag("ICoreWebView2Settings::get_AreDefaultContextMenusEnabled", "AreDefaultContextMenusEnabled", v); }
HRESULT Settings::put_AreDefaultContextMenusEnabled(BOOL v) { return put_flag("ICoreWebView2Settings::put_AreDefaultContextMenusEnabled", "AreDefaultContextMenusEnabled", v); }
HRESULT Settings::get_AreHostObjectsAllowed(BOOL* v) { return get_flag("ICoreWebView2Settings::get_AreHostObjectsAllowed", "AreHostObjectsAllowed", v); }
HRESULT Settings::put_AreHostObjectsAllowed(BOOL v) { return put_flag("ICoreWebView2Settings::put_AreHostObjectsAllowed", "AreHostObjectsAllowed", v); }
HRESULT Settings::get_IsZoomControlEnabled(BOOL* v) { return get_flag("ICoreWebView2Settings::get_IsZoomControlEnabled", "IsZoomControlEnabled", v); }
HRESULT Settings::put_IsZoomControlEnabled(BOOL v) { return put_flag("ICoreWebView2Settings::put_IsZoomControlEnabled", "IsZoomControlEnabled", v); }
HRESULT Settings::get_IsBuiltInErrorPageEnabled(BOOL* v) { return get_flag("ICoreWebView2Settings::get_IsBuiltInErrorPageEnabled", "IsBuiltInErrorPageEnabled", v); }
HRESULT Settings::put_IsBuiltInErrorPageEnabled(BOOL v) { return put_flag("ICoreWebView2Settings::put_IsBuiltInErrorPageEnabled", "IsBuiltInErrorPageEnabled", v); }
// Declared by ICoreWebView2Settings3, which the probe name has to say; the value lives among the
// other flags.
HRESULT Settings::get_AreBrowserAcceleratorKeysEnabled(BOOL* v) { return get_flag("ICoreWebView2Settings3::get_AreBrowserAcceleratorKeysEnabled", "AreBrowserAcceleratorKeysEnabled", v); }
HRESULT Settings::put_AreBrowserAcceleratorKeysEnabled(BOOL v) { return put_flag("ICoreWebView2Settings3::put_AreBrowserAcceleratorKeysEnabled", "AreBrowserAcceleratorKeysEnabled", v); }
// clang-format on

HRESULT Settings::get_UserAgent(LPWSTR* out) {
  if (probe_only("ICoreWebView2Settings2::get_UserAgent")) return probed;
  // Gives the text last put that was not empty, or the one the object started with.
  return out_string(out, user_agent_);
}
HRESULT Settings::put_UserAgent(LPCWSTR value) {
  if (probe_only("ICoreWebView2Settings2::put_UserAgent")) return probed;
  // Recorded below as it came, even when empty, so a test sees the call that changed nothing.
  std::string text = narrow(value);
  // An empty user agent leaves it as it is.
  if (!text.empty()) user_agent_ = text;
  record({{"call", "Settings.put_UserAgent"}, {"webview", webview_}, {"value", text}});
  return S_OK;
}

// Controller

HRESULT Controller::unused(const char* method) {
  if (probe_only(method)) return probed;
  record({{"call", std::string(method)}, {"webview", id()}});
  return E_NOTIMPL;
}
HRESULT Controller::get_IsVisible(BOOL* out) {
  if (probe_only("ICoreWebView2Controller::get_IsVisible")) return probed;
  return out_flag(out, visible_);
}
HRESULT Controller::put_IsVisible(BOOL value) {
  if (probe_only("ICoreWebView2Controller::put_IsVisible")) return probed;
  // Kept and recorded only; no window is shown or hidden.
  visible_ = value != FALSE;
  record({{"call", "Controller.put_IsVisible"}, {"webview", id()}, {"value", visible_}});
  return S_OK;
}
HRESULT Controller::get_Bounds(RECT* out) {
  if (probe_only("ICoreWebView2Controller::get_Bounds")) return probed;
  if (!out) return E_POINTER;
  *out = bounds_;
  return S_OK;
}
HRESULT Controller::put_Bounds(RECT value) {
  if (probe_only("ICoreWebView2Controller::put_Bounds")) return probed;
  // A RECT holds edges, not a size: a view of 300 by 200 at 10, 20 is recorded as [10, 20, 310,
  // 220].
  bounds_ = value;
  record({{"call", "Controller.put_Bounds"},
          {"webview", id()},
          {"bounds", {value.left, value.top, value.right, value.bottom}}});
  return S_OK;
}
HRESULT Controller::get_ZoomFactor(double* out) {
  if (probe_only("ICoreWebView2Controller::get_ZoomFactor")) return probed;
  // The factor is a plain number, so 1.0 is the natural size and 1.5 is half as large again.
  if (!out) return E_POINTER;
  *out = zoom_factor_;
  return S_OK;
}
HRESULT Controller::put_ZoomFactor(double value) {
  if (probe_only("ICoreWebView2Controller::put_ZoomFactor")) return probed;
  // Changes the number alone. The bounds stay, and no ZoomFactorChanged follows, as its handlers
  // are refused.
  zoom_factor_ = value;
  record({{"call", "Controller.put_ZoomFactor"}, {"webview", id()}, {"value", value}});
  return S_OK;
}
HRESULT Controller::add_ZoomFactorChanged(IUnknown*, EventRegistrationToken*) {
  return unused("ICoreWebView2Controller::add_ZoomFactorChanged");
}
HRESULT Controller::remove_ZoomFactorChanged(EventRegistrationToken) {
  return unused("ICoreWebView2Controller::remove_ZoomFactorChanged");
}
HRESULT Controller::SetBoundsAndZoomFactor(RECT value, double zoom_factor) {
  if (probe_only("ICoreWebView2Controller::SetBoundsAndZoomFactor")) return probed;
  // Sets both values and records one line, so a test can tell this from put_Bounds followed by
  // put_ZoomFactor.
  bounds_ = value;
  zoom_factor_ = zoom_factor;
  record({{"call", "Controller.SetBoundsAndZoomFactor"},
          {"webview", id()},
          {"bounds", {value.left, value.top, value.right, value.bottom}},
          {"zoomFactor", zoom_factor}});
  return S_OK;
}
HRESULT Controller::MoveFocus(MoveFocusReason reason) {
  if (probe_only("ICoreWebView2Controller::MoveFocus")) return probed;
  // The focus does not move. The reason is recorded as the number of its enum value.
  record({{"call", "Controller.MoveFocus"}, {"webview", id()}, {"reason", static_cast<int>(reason)}});
  return S_OK;
}
HRESULT Controller::add_MoveFocusRequested(IUnknown*, EventRegistrationToken*) {
  // No handler is kept, so the host does not hear when the focus would leave the view.
  return unused("ICoreWebView2Controller::add_MoveFocusRequested");
}
HRESULT Controller::remove_MoveFocusRequested(EventRegistrationToken) {
  return unused("ICoreWebView2Controller::remove_MoveFocusRequested");
}
HRESULT Controller::add_GotFocus(IUnknown*, EventRegistrationToken*) {
  return unused("ICoreWebView2Controller::add_GotFocus");
}
HRESULT Controller::remove_GotFocus(EventRegistrationToken) {
  return unused("ICoreWebView2Controller::remove_GotFocus");
}
HRESULT Controller::add_LostFocus(IUnknown*, EventRegistrationToken*) {
  return unused("ICoreWebView2Controller::add_LostFocus");
}
HRESULT Controller::remove_LostFocus(EventRegistrationToken) {
  return unused("ICoreWebView2Controller::remove_LostFocus");
}
HRESULT Controller::add_AcceleratorKeyPressed(IUnknown*, EventRegistrationToken*) {
  return unused("ICoreWebView2Controller::add_AcceleratorKeyPressed");
}
HRESULT Controller::remove_AcceleratorKeyPressed(EventRegistrationToken) {
  return unused("ICoreWebView2Controller::remove_AcceleratorKeyPressed");
}
HRESULT Controller::get_ParentWindow(HWND* out) {
  if (probe_only("ICoreWebView2Controller::get_ParentWindow")) return probed;
  if (!out) return E_POINTER;
  *out = parent_;
  return S_OK;
}
HRESULT Controller::put_ParentWindow(HWND value) {
  if (probe_only("ICoreWebView2Controller::put_ParentWindow")) return probed;
  // Kept without asking whether it is a window; that is checked only when the view is made.
  parent_ = value;
  record({{"call", "Controller.put_ParentWindow"}, {"webview", id()}});
  return S_OK;
}
HRESULT Controller::NotifyParentWindowPositionChanged() {
  if (probe_only("ICoreWebView2Controller::NotifyParentWindowPositionChanged")) return probed;
  // Nothing needs to move here; the line shows that the host passed on the news.
  record({{"call", "Controller.NotifyParentWindowPositionChanged"}, {"webview", id()}});
  return S_OK;
}
HRESULT Controller::Close() {
  if (probe_only("ICoreWebView2Controller::Close")) return probed;
  // Only the first Close does and records anything; later ones succeed quietly.
  if (!closed_) {
    closed_ = true;
    record({{"call", "Controller.Close"}, {"webview", id()}});
    // The list holds plain pointers, so the webview has to leave it here. From now on the driver
    // answers "no such webview" for its id, though the controller still holds the object.
    std::erase(state().webviews, webview_.get());
  }
  return S_OK;
}
HRESULT Controller::get_CoreWebView2(ICoreWebView2** out) {
  if (probe_only("ICoreWebView2Controller::get_CoreWebView2")) return probed;
  // A closed controller no longer gives out its webview, but a host that took a reference earlier
  // still has it.
  if (closed_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  return out_object(out, webview_);
}

// Environment

HRESULT Environment::CreateCoreWebView2Controller(HWND parent,
                                                  ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  if (probe_only("ICoreWebView2Environment::CreateCoreWebView2Controller")) return probed;
  // Checked first: without a handler there would be no way to deliver the view.
  if (!handler) return E_POINTER;
  // The engine refuses a parent that is no window at once, and one that goes
  // while the view is made through the handler.
  constexpr HRESULT no_window = HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE);
  // Null and HWND_MESSAGE are allowed as parents although IsWindow would not know them, so they
  // never count as gone. The lambda copies the handle, as it is used again after this call.
  auto gone = [parent] { return parent && parent != HWND_MESSAGE && !IsWindow(parent); };
  if (gone()) {
    record({{"event", "controllerRefused"}, {"result", static_cast<std::uint32_t>(no_window)}});
    return no_window;
  }
  // The view may be made long after this call has returned, so the step holds references to both
  // the handler and the environment.
  auto keep = ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::share(handler);
  auto environment = ComPtr<ICoreWebView2Environment>::share(this);
  auto complete = [parent, keep, environment, gone] {
    State& s = state();
    // A failure the test asked for wins. Otherwise the parent is checked a second time: S_OK with
    // a destroyed parent becomes the invalid-window error, while E_FAIL stays E_FAIL. The result
    // is read now, so a change made while the view was held counts.
    HRESULT result = SUCCEEDED(s.controller_result) && gone() ? no_window : s.controller_result;
    if (FAILED(result)) {
      record({{"event", "controllerRefused"}, {"result", static_cast<std::uint32_t>(result)}});
      keep->Invoke(result, nullptr);
      return;
    }
    // One more than the last open view's id. With 1, 2 and 3 open, closing 2 makes the next one 4,
    // but closing 3 makes it 3 again; with none open it is 1.
    int id = s.webviews.empty() ? 1 : s.webviews.back()->id + 1;
    auto webview = make<WebView>(id, environment);
    // A plain pointer without a reference; the controller made next holds the webview, and its
    // Close takes the pointer out.
    s.webviews.push_back(webview.get());
    auto controller = make<Controller>(parent, webview);
    // Recorded before the handler runs, so this line comes ahead of the calls the host makes on
    // the new view.
    record({{"event", "controllerCreated"}, {"webview", id}, {"parentWindow", parent != nullptr}});
    keep->Invoke(S_OK, controller.get());
  };
  // Read on every call, so a change of the variable applies from the next view on.
  wchar_t hold[32] = {};
  if (GetEnvironmentVariableW(L"VESKOR_WEBVIEW2_STANDIN_HOLD", hold, 32) && std::wstring_view(hold) == L"controller") {
    // Kept until a completeControllers event, which gives a test time to destroy the parent window
    // in between.
    state().held_controllers.push_back(complete);
    record({{"event", "controllerHeld"}, {"parentWindow", parent != nullptr}});
    return S_OK;
  }
  // Posted, not called, so the host gets S_OK back before its handler runs from the message loop.
  post(complete);
  return S_OK;
}
HRESULT Environment::CreateWebResourceResponse(IStream* content, int status_code, LPCWSTR reason_phrase,
                                               LPCWSTR headers, ICoreWebView2WebResourceResponse** out) {
  if (probe_only("ICoreWebView2Environment::CreateWebResourceResponse")) return probed;
  // Checked before anything is made, so a failed call leaves nothing behind.
  if (!out) return E_POINTER;
  auto response = make<Response>();
  // A null stream is allowed and means an empty body; the driver reads it as an empty text.
  response->content = ComPtr<IStream>::share(content);
  response->status = status_code;
  response->reason = reason_phrase ? narrow(reason_phrase) : "";
  // Without a header block the response starts with no headers; the host can still append some
  // through get_Headers.
  if (headers) response->response_headers->headers = parse_header_block(narrow(headers));
  *out = response.detach();
  return S_OK;
}
HRESULT Environment::get_BrowserVersionString(LPWSTR* out) {
  if (probe_only("ICoreWebView2Environment::get_BrowserVersionString")) return probed;
  // The version given to the constructor: for an environment made by the creation export, the name
  // of the folder the DLL was loaded from.
  return out_string(out, version_);
}
HRESULT Environment::add_NewBrowserVersionAvailable(IUnknown*, EventRegistrationToken*) {
  if (probe_only("ICoreWebView2Environment::add_NewBrowserVersionAvailable")) return probed;
  return E_NOTIMPL;
}
HRESULT Environment::remove_NewBrowserVersionAvailable(EventRegistrationToken) {
  if (probe_only("ICoreWebView2Environment::remove_NewBrowserVersionAvailable")) return probed;
  return E_NOTIMPL;
}

}  // namespace veskor::webview2::standin
