// The stand-in's objects: each implements one engine interface (the end of
// its chain) in memory, records what the host does with it, and keeps what
// the driver needs to play the engine.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/windows/webview2/abi.h"
#include "platform/windows/webview2/com_ptr.h"
#include "profile.h"
#include "standin_state.h"

namespace veskor::webview2::standin {

// Plays the WebView2 engine in memory, as COM objects that a host can hold and call. Object gives
// the classes below their identity and reference count, make creates them with one reference, and
// HandlerList keeps the host's event handlers under tokens drawn from the shared state. Ownership
// runs one way: a Controller holds its WebView, which holds its Environment, Settings, frames and
// handlers. An event travels as an args object: its public fields carry the engine's data to the
// handlers and bring back what they decided, such as a cancel flag or a response.
template <class Derived, class Interface>
class Object : public Interface {
 public:
  // Answers from the interface type alone, so one body serves all the classes here. On success the
  // caller owns one more reference and has to release it. A null `object` is refused before
  // anything is written or counted.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID requested, void** object) override {
    if (!object) return E_POINTER;
    // The chain is Interface and the interfaces it derives from. A WebView, whose chain ends at
    // ICoreWebView2_22, therefore also answers to ICoreWebView2_4, while a Deferral asked for
    // ICoreWebView2_4 gets a null pointer and E_NOINTERFACE. The result is cleared on refusal
    // because COM callers may test the pointer and not the code.
    if (!is_in_chain<Interface>(requested)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    // The reference is taken for the caller before the pointer is handed out. One pointer value
    // serves the whole chain, because the interfaces derive from each other in a single line.
    this->AddRef();
    *object = static_cast<Interface*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // Returns the count that is left. It goes into a local first, because after the delete the
  // member no longer exists and must not be read.
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    // The cast to Derived makes the delete run the real class's destructor, and with it those of
    // its strings, lists and ComPtr members. This class sees itself as an Object, and deleting it
    // as such would need a virtual destructor. Derived must therefore be the class actually
    // created, which the `final` on the classes below ensures.
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

 private:
  // Starts at 1, not 0: the creator already owns a reference. It is a plain integer without atomic
  // access, so references to one object must not be taken and dropped on two threads at once.
  ULONG references_ = 1;
};

// A new object, held once by the returned pointer.
template <class T, class... Args>
ComPtr<T> make(Args&&... args) {
  // The count is already 1 after `new`, so the pointer adopts that reference and does not add
  // another. With a second one, the count would stop at 1 when the last holder let go, and the
  // object would stay in memory.
  return ComPtr<T>::adopt(new T(std::forward<Args>(args)...));
}

// The registrations for one event, in the order they were added. Handler is the event's handler
// interface, so a list cannot take a handler meant for an event with another handler type.
template <class Handler>
class HandlerList {
 public:
  // Both pointers are checked before anything changes, so a failed add uses up no token and leaves
  // the list as it was. Adding the same handler twice makes two entries with different tokens, and
  // each has to be removed by its own.
  HRESULT add(Handler* handler, EventRegistrationToken* token) {
    if (!handler || !token) return E_POINTER;
    // The counter is shared by all lists, so a token names one registration across events and
    // webviews. If it stands at 5, an add to one list gets 5 and the next add, to another list,
    // gets 6. Passing 5 to the second list then removes nothing, where counters per list could
    // have hit a stranger's handler.
    token->value = state().next_token++;
    entries_.emplace_back(token->value, ComPtr<Handler>::share(handler));
    return S_OK;
  }
  // Succeeds for an unknown or already removed token too, so a second remove with the same token
  // does no harm, and the return value does not tell whether an entry was found.
  HRESULT remove(EventRegistrationToken token) {
    std::erase_if(entries_, [&](const auto& entry) { return entry.first == token.value; });
    return S_OK;
  }
  // A copy: a handler may add or remove handlers while it runs.
  std::vector<ComPtr<Handler>> handlers() const {
    // The copy holds references of its own, so a handler that removes itself while running is not
    // destroyed under its own call. It also fixes who is called: a handler removed during the
    // round is still in the copy, and one added during the round has to wait for the next event.
    std::vector<ComPtr<Handler>> copy;
    for (const auto& entry : entries_) copy.push_back(entry.second);
    return copy;
  }
  // Counts registrations, not distinct handlers: one handler added twice counts as 2.
  std::size_t size() const { return entries_.size(); }

 private:
  std::vector<std::pair<INT64, ComPtr<Handler>>> entries_;
};

// Handed to a host that wants to decide after its event handler has returned. What completion
// means is passed in as a function, so the same class can serve new windows and resource requests
// alike.
class Deferral final : public Object<Deferral, ICoreWebView2Deferral> {
 public:
  explicit Deferral(std::function<void()> on_complete) : on_complete_(std::move(on_complete)) {}
  HRESULT STDMETHODCALLTYPE Complete() override;

 private:
  // Runs on behalf of whoever raised the event, possibly long after the handler has returned, so
  // whatever it captures has to live at least that long.
  std::function<void()> on_complete_;
};

class RequestHeaders final : public Object<RequestHeaders, ICoreWebView2HttpRequestHeaders> {
 public:
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR name, IUnknown** iterator) override;
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* contains) override;
  HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR name, LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR name) override;
  HRESULT STDMETHODCALLTYPE GetIterator(IUnknown** iterator) override;

  // One value for each name, in name order. The map compares keys byte for byte, so "Accept" and
  // "accept" would be two entries as far as the container is concerned.
  std::map<std::string, std::string> headers;
};

class ResponseHeaders final : public Object<ResponseHeaders, ICoreWebView2HttpResponseHeaders> {
 public:
  HRESULT STDMETHODCALLTYPE AppendHeader(LPCWSTR name, LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* contains) override;
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR name, IUnknown** iterator) override;
  HRESULT STDMETHODCALLTYPE GetIterator(IUnknown** iterator) override;

  // A list of pairs and not a map as for requests, because a response may repeat a name. Two
  // Set-Cookie headers have to stay two entries, in the order they were appended.
  std::vector<std::pair<std::string, std::string>> headers;
};

class Request final : public Object<Request, ICoreWebView2WebResourceRequest> {
 public:
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override;
  HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR method) override;
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override;
  HRESULT STDMETHODCALLTYPE put_Content(IStream* content) override;
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override;

  std::string uri;
  // A request is a plain GET unless the code that builds it says otherwise, so for simple loads it
  // is enough to fill in `uri`.
  std::string method = "GET";
  // Created with the request, so the headers can be filled in straight away without a null check.
  // The concrete type gives direct access to the map, which the engine's interface does not offer.
  ComPtr<RequestHeaders> request_headers = make<RequestHeaders>();
};

class Response final : public Object<Response, ICoreWebView2WebResourceResponse> {
 public:
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override;
  HRESULT STDMETHODCALLTYPE put_Content(IStream* content) override;
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** headers) override;
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* status_code) override;
  HRESULT STDMETHODCALLTYPE put_StatusCode(int status_code) override;
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reason_phrase) override;
  HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reason_phrase) override;

  // Empty until a stream is set, which stands for a response without a body. The stream is shared
  // with whoever supplied it and is not copied into this object, so its read position is shared as
  // well.
  ComPtr<IStream> content;
  // The status and reason are separate fields with defaults that fit together. Changing one leaves
  // the other alone: setting this to 404 by itself would give "404 OK".
  int status = 200;
  std::string reason = "OK";
  ComPtr<ResponseHeaders> response_headers = make<ResponseHeaders>();
};

// Passed to the handlers when a navigation is about to start. The address and flags go to the
// host, and `cancel` comes back from it.
class NavigationStartingArgs final : public Object<NavigationStartingArgs, ICoreWebView2NavigationStartingEventArgs> {
 public:
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* is_user_initiated) override;
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* is_redirected) override;
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** headers) override;
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override;
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigation_id) override;

  std::string uri;
  bool user_initiated = false;
  bool redirected = false;
  // The host's verdict. It starts as false, so a navigation goes ahead when no handler objects.
  // The handlers of one event share this object, which means a later one can overwrite what an
  // earlier one decided.
  bool cancel = false;
  // Ties the events of one navigation together: the same number has to appear in the
  // ContentLoadingArgs of the document that this navigation leads to, or the host cannot match the
  // two.
  UINT64 navigation_id = 0;
};

class ContentLoadingArgs final : public Object<ContentLoadingArgs, ICoreWebView2ContentLoadingEventArgs> {
 public:
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* is_error_page) override;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigation_id) override;

  // Tells the host that the document being loaded is the engine's own error page and not the
  // content it asked for.
  bool error_page = false;
  UINT64 navigation_id = 0;
};

// Asks the host what to do when a page wants to open a window. The host can mark the request as
// handled, supply a webview of its own, or take a deferral and settle both later.
class NewWindowRequestedArgs final : public Object<NewWindowRequestedArgs, ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* new_window) override;
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** new_window) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* is_user_initiated) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;
  HRESULT STDMETHODCALLTYPE get_WindowFeatures(IUnknown** window_features) override;

  std::string uri;
  bool user_initiated = false;
  bool handled = false;
  // Null as long as the host has supplied no webview. It is separate from `handled`, because a
  // host may handle the request by opening nothing at all: then `handled` is true and this stays
  // null.
  ComPtr<ICoreWebView2> new_window;
  // Tells apart a host that has finished from one that has yet to decide. While a deferral is
  // open, `handled` and `new_window` may still change after the handlers have returned, so they
  // are not final yet.
  bool deferred = false;
  std::function<void()> on_deferral_complete;
};

class WebMessageReceivedArgs final : public Object<WebMessageReceivedArgs, ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override;
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) override;
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override;

  std::string source;
  // The message as JSON text, whatever its type. For a page that posts the string hi, this is "hi"
  // with the quotation marks, while `text` is hi without them. For an object such as {"a":1}, this
  // holds the object and `text` has no value.
  std::string json;
  // Optional and not just empty, because a page may post an empty string, which has to remain
  // distinct from posting something that is not a string.
  std::optional<std::string> text;  // set when the page posted a string
};

class WebResourceRequestedArgs final
    : public Object<WebResourceRequestedArgs, ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override;
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override;
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;
  HRESULT STDMETHODCALLTYPE get_ResourceContext(WebResourceContext* context) override;

  // The concrete class, so that the address, method and headers can be set directly before the
  // handlers see the request. It exists from the start and is not shared with other events.
  ComPtr<Request> request = make<Request>();
  // Null means that the host gave no answer and the request takes its normal course. It is held by
  // interface and not as Response, since the setter accepts whatever implementation the host
  // passes in.
  ComPtr<ICoreWebView2WebResourceResponse> response;
  WebResourceContext context = WebResourceContext::Document;
  // As with new windows, a null `response` is no final answer while a deferral is open: the host
  // may still set one before it completes.
  bool deferred = false;
  std::function<void()> on_deferral_complete;
};

// An embedded frame, which has its own message channel apart from that of the webview. The chain
// ends at ICoreWebView2Frame2, so a host that receives the frame as ICoreWebView2Frame can query
// for the newer interface, where script, messages and navigation events are.
class Frame final : public Object<Frame, ICoreWebView2Frame2> {
 public:
  explicit Frame(std::string name) : name_(std::move(name)) {}
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* name) override;
  HRESULT STDMETHODCALLTYPE add_NameChanged(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NameChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE AddHostObjectToScriptWithOrigins(LPCWSTR name, VARIANT* object, UINT32 origins_count,
                                                             LPCWSTR* origins) override;
  HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) override;
  HRESULT STDMETHODCALLTYPE add_Destroyed(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_Destroyed(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE IsDestroyed(BOOL* destroyed) override;
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_ContentLoading(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_DOMContentLoaded(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_DOMContentLoaded(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, IUnknown* handler) override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override;
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2FrameWebMessageReceivedEventHandler* handler,
                                                   EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override;

  const std::string& name() const { return name_; }
  // Separate from the webview's `web_message_received`, so a message from a frame can be delivered
  // to the handlers of that very frame.
  HandlerList<ICoreWebView2FrameWebMessageReceivedEventHandler> message_handlers;

 private:
  std::string name_;
};

class FrameCreatedArgs final : public Object<FrameCreatedArgs, ICoreWebView2FrameCreatedEventArgs> {
 public:
  HRESULT STDMETHODCALLTYPE get_Frame(ICoreWebView2Frame** frame) override;
  // Starts empty and has to be set before the event is raised. The args share the frame, so it
  // outlives them if the host or the webview's `frames` also holds it.
  ComPtr<Frame> frame;
};

// The settings of one webview. Most of them are switches that share one map, so adding another
// takes a pair of accessors and a name, not a new field.
class Settings final : public Object<Settings, ICoreWebView2Settings3> {
 public:
  explicit Settings(int webview) : webview_(webview) {}
  HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* enabled) override;
  HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL enabled) override;
  HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* enabled) override;
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL enabled) override;
  HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* enabled) override;
  HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL enabled) override;
  HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* enabled) override;
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL enabled) override;
  HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* enabled) override;
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) override;
  HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* enabled) override;
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) override;
  HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* allowed) override;
  HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL allowed) override;
  HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* enabled) override;
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) override;
  HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* enabled) override;
  HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL enabled) override;
  HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* user_agent) override;
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR user_agent) override;
  HRESULT STDMETHODCALLTYPE get_AreBrowserAcceleratorKeysEnabled(BOOL* enabled) override;
  HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL enabled) override;

 private:
  // The two strings have different jobs: `name` is the flag itself, while `method` says which
  // interface call was made, something the shared body could not know by itself. A getter and its
  // setter must pass the same `name`, or a written value would not be read back.
  HRESULT get_flag(const char* method, const char* name, BOOL* value);
  HRESULT put_flag(const char* method, const char* name, BOOL value);

  // The number of the owning webview and not a pointer to it. The webview already holds these
  // settings, so a counted pointer back would form a cycle in which neither is ever freed.
  int webview_;
  std::map<std::string, bool> flags_;  // absent: the engine's default, TRUE
  std::string user_agent_ = "Mozilla/5.0 (stand-in)";
};

// One entry of the host's choice of requests it wants to see. A request has to fit the address
// pattern, the kind of resource and the source together.
struct ResourceFilter {
  std::string uri;
  WebResourceContext context;
  WebResourceRequestSourceKinds source_kinds;
  // The old filter sees the top document and same-origin frames only.
  bool reaches_cross_origin_frames;
};

// The central object: the host navigates, registers handlers and posts messages through the
// interface methods, and the engine's side is played through the public fields and `commit`.
// Navigation has two steps, start and commit, and the state between them is kept in `pending`.
class WebView final : public Object<WebView, ICoreWebView2_22> {
 public:
  // The parameter hides the member of the same name, so `id` passed to the settings is the
  // argument. The environment is kept for as long as the webview lives, and no field of
  // Environment points back, so this forms no cycle.
  WebView(int id, ComPtr<ICoreWebView2Environment> environment)
      : id(id), environment_(std::move(environment)), settings_(make<Settings>(id)) {}

  // ICoreWebView2
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html_content) override;
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                   EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler,
                                               EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) override;
  // Events that take a plain IUnknown handler, like this one, have no HandlerList among the fields
  // below, so there is nothing to raise them from. To play such an event, give it a typed handler
  // and a list first.
  HRESULT STDMETHODCALLTYPE add_SourceChanged(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_HistoryChanged(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) override;
  // Shares its handler type with add_NavigationStarting, so the compiler would not notice a mix-up
  // of the two. Frame navigations must not go through `navigation_starting`, or the host would
  // take them for a change of the top document.
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                        EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken token) override;
  // The result goes to the handler and not to the return value. What it receives is the script's
  // id, the string that RemoveScriptToExecuteOnDocumentCreated expects later.
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) override;
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, IUnknown* handler) override;
  HRESULT STDMETHODCALLTYPE CapturePreview(std::int32_t image_format, IStream* image_stream,
                                           IUnknown* handler) override;
  HRESULT STDMETHODCALLTYPE Reload() override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override;
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                   EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(LPCWSTR method, LPCWSTR parameters_json,
                                                       IUnknown* handler) override;
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* process_id) override;
  HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* can_go_back) override;
  HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* can_go_forward) override;
  HRESULT STDMETHODCALLTYPE GoBack() override;
  HRESULT STDMETHODCALLTYPE GoForward() override;
  HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR event_name, IUnknown** receiver) override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                   EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) override;
  HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, VARIANT* object) override;
  HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) override;
  HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override;
  HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(IUnknown* handler,
                                                                 EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* contains) override;
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                     EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken token) override;
  // A handler alone is not enough for WebResourceRequested: the engine raises it for requests that
  // fit a registered filter. The host needs both calls, and the filters are kept apart from the
  // handlers in `filters`.
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, WebResourceContext context) override;
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(LPCWSTR uri, WebResourceContext context) override;
  HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken token) override;
  // ICoreWebView2_2
  HRESULT STDMETHODCALLTYPE add_WebResourceResponseReceived(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_WebResourceResponseReceived(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request) override;
  HRESULT STDMETHODCALLTYPE add_DOMContentLoaded(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_DOMContentLoaded(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE get_CookieManager(IUnknown** cookie_manager) override;
  HRESULT STDMETHODCALLTYPE get_Environment(ICoreWebView2Environment** environment) override;
  // ICoreWebView2_3
  HRESULT STDMETHODCALLTYPE TrySuspend(IUnknown* handler) override;
  HRESULT STDMETHODCALLTYPE Resume() override;
  HRESULT STDMETHODCALLTYPE get_IsSuspended(BOOL* is_suspended) override;
  HRESULT STDMETHODCALLTYPE SetVirtualHostNameToFolderMapping(LPCWSTR host_name, LPCWSTR folder_path,
                                                              std::int32_t access_kind) override;
  HRESULT STDMETHODCALLTYPE ClearVirtualHostNameToFolderMapping(LPCWSTR host_name) override;
  // ICoreWebView2_4
  HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameCreatedEventHandler* handler,
                                             EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_FrameCreated(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_DownloadStarting(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventRegistrationToken token) override;
  // ICoreWebView2_5 to _21: slots that only carry _22 to its place.
  HRESULT STDMETHODCALLTYPE add_ClientCertificateRequested() override;
  // These slots are declared without parameters, and `override` ties them to the same form in the
  // interface. To put one to use, its real signature has to go into the interface declaration and
  // here together, or the class no longer compiles.
  HRESULT STDMETHODCALLTYPE remove_ClientCertificateRequested() override;
  HRESULT STDMETHODCALLTYPE OpenTaskManagerWindow() override;
  HRESULT STDMETHODCALLTYPE PrintToPdf() override;
  HRESULT STDMETHODCALLTYPE add_IsMutedChanged() override;
  HRESULT STDMETHODCALLTYPE remove_IsMutedChanged() override;
  HRESULT STDMETHODCALLTYPE get_IsMuted() override;
  HRESULT STDMETHODCALLTYPE put_IsMuted() override;
  HRESULT STDMETHODCALLTYPE add_IsDocumentPlayingAudioChanged() override;
  HRESULT STDMETHODCALLTYPE remove_IsDocumentPlayingAudioChanged() override;
  HRESULT STDMETHODCALLTYPE get_IsDocumentPlayingAudio() override;
  HRESULT STDMETHODCALLTYPE add_IsDefaultDownloadDialogOpenChanged() override;
  HRESULT STDMETHODCALLTYPE remove_IsDefaultDownloadDialogOpenChanged() override;
  HRESULT STDMETHODCALLTYPE get_IsDefaultDownloadDialogOpen() override;
  HRESULT STDMETHODCALLTYPE OpenDefaultDownloadDialog() override;
  HRESULT STDMETHODCALLTYPE CloseDefaultDownloadDialog() override;
  HRESULT STDMETHODCALLTYPE get_DefaultDownloadDialogCornerAlignment() override;
  HRESULT STDMETHODCALLTYPE put_DefaultDownloadDialogCornerAlignment() override;
  HRESULT STDMETHODCALLTYPE get_DefaultDownloadDialogMargin() override;
  HRESULT STDMETHODCALLTYPE put_DefaultDownloadDialogMargin() override;
  HRESULT STDMETHODCALLTYPE add_BasicAuthenticationRequested() override;
  HRESULT STDMETHODCALLTYPE remove_BasicAuthenticationRequested() override;
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethodForSession() override;
  HRESULT STDMETHODCALLTYPE add_ContextMenuRequested() override;
  HRESULT STDMETHODCALLTYPE remove_ContextMenuRequested() override;
  HRESULT STDMETHODCALLTYPE add_StatusBarTextChanged() override;
  HRESULT STDMETHODCALLTYPE remove_StatusBarTextChanged() override;
  HRESULT STDMETHODCALLTYPE get_StatusBarText() override;
  HRESULT STDMETHODCALLTYPE get_Profile() override;
  HRESULT STDMETHODCALLTYPE add_ServerCertificateErrorDetected() override;
  HRESULT STDMETHODCALLTYPE remove_ServerCertificateErrorDetected() override;
  HRESULT STDMETHODCALLTYPE ClearServerCertificateErrorActions() override;
  HRESULT STDMETHODCALLTYPE add_FaviconChanged() override;
  HRESULT STDMETHODCALLTYPE remove_FaviconChanged() override;
  HRESULT STDMETHODCALLTYPE get_FaviconUri() override;
  HRESULT STDMETHODCALLTYPE GetFavicon() override;
  HRESULT STDMETHODCALLTYPE Print() override;
  HRESULT STDMETHODCALLTYPE ShowPrintUI() override;
  HRESULT STDMETHODCALLTYPE PrintToPdfStream() override;
  HRESULT STDMETHODCALLTYPE PostSharedBufferToScript() override;
  HRESULT STDMETHODCALLTYPE add_LaunchingExternalUriScheme() override;
  HRESULT STDMETHODCALLTYPE remove_LaunchingExternalUriScheme() override;
  HRESULT STDMETHODCALLTYPE get_MemoryUsageTargetLevel() override;
  HRESULT STDMETHODCALLTYPE put_MemoryUsageTargetLevel() override;
  HRESULT STDMETHODCALLTYPE get_FrameId() override;
  HRESULT STDMETHODCALLTYPE ExecuteScriptWithResult() override;
  // ICoreWebView2_22
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, WebResourceContext context, WebResourceRequestSourceKinds source_kinds) override;
  // Takes the source kinds as well as the address and context, because the same address and
  // context can be registered for different sources, and those are separate filters.
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, WebResourceContext context, WebResourceRequestSourceKinds source_kinds) override;

  // For the driver.
  // The top-level document changes: the address the webview shows becomes
  // `uri` and ContentLoading fires, before the new document's scripts run.
  void commit(std::string uri, UINT64 navigation_id);

  // Identifies the webview to its Settings and Controller, which report under the same number. It
  // is const because the settings copy it at construction and would not notice a change.
  const int id;
  std::string source;  // of the document committed last
  // A navigation that started and has not committed (it may never do).
  struct Navigation {
    std::string uri;
    UINT64 id = 0;
  };
  // Has a value between start and commit. With page A shown and a navigation to B started under id
  // 7, this holds B and 7 while `source` remains A; `commit` with B and 7 then makes B the source.
  // There is room for one navigation, so a newer one takes the place of an older one that has not
  // committed.
  std::optional<Navigation> pending;
  HandlerList<ICoreWebView2NavigationStartingEventHandler> navigation_starting;
  HandlerList<ICoreWebView2ContentLoadingEventHandler> content_loading;
  HandlerList<ICoreWebView2NewWindowRequestedEventHandler> new_window_requested;
  HandlerList<ICoreWebView2WebMessageReceivedEventHandler> web_message_received;
  HandlerList<ICoreWebView2WebResourceRequestedEventHandler> web_resource_requested;
  HandlerList<ICoreWebView2FrameCreatedEventHandler> frame_created;
  // Kept as a list, so the same filter can be present more than once.
  std::vector<ResourceFilter> filters;
  // Holds the frames beyond the event that announced them, so messages can still be sent to their
  // handlers later.
  std::vector<ComPtr<Frame>> frames;

 private:
  // The three helpers take the name of the calling method, since a body shared by many slots
  // cannot tell which one was called. The add and remove forms also receive the caller's
  // arguments, because a registration has a token to deal with.
  HRESULT unused(const char* method);
  HRESULT add_unused(const char* method, IUnknown* handler, EventRegistrationToken* token);
  HRESULT remove_unused(const char* method, EventRegistrationToken token);

  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<Settings> settings_;
};

// The host's handle on where and how a webview is shown: parent window, bounds, visibility, zoom
// and focus. It holds the webview, which does not know its controller, so a webview can outlive it
// if the host keeps a reference.
class Controller final : public Object<Controller, ICoreWebView2Controller> {
 public:
  Controller(HWND parent, ComPtr<WebView> webview) : parent_(parent), webview_(std::move(webview)) {}
  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override;
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override;
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override;
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoom_factor) override;
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoom_factor) override;
  HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoom_factor) override;
  HRESULT STDMETHODCALLTYPE MoveFocus(MoveFocusReason reason) override;
  HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_GotFocus(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_LostFocus(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent_window) override;
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parent_window) override;
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) override;

 private:
  HRESULT unused(const char* method);
  // Gives the webview's number, or 0 if there is none, so that it can be called without checking
  // the pointer first. With webview 3 it returns 3. No webview should be numbered 0, as it would
  // look the same as none.
  int id() const { return webview_ ? webview_->id : 0; }

  // A plain window handle: the controller does not own the window and does not destroy it.
  HWND parent_;
  ComPtr<WebView> webview_;
  // All zero until the host sets the bounds, so a new webview covers no area even though
  // `visible_` starts as true.
  RECT bounds_{};
  bool visible_ = true;
  double zoom_factor_ = 1.0;
  // Kept apart from `webview_`, so being closed does not have to be inferred from an empty
  // pointer.
  bool closed_ = false;
};

// Where the host starts: it creates controllers, and through them webviews, and makes the
// responses that answer resource requests.
class Environment final : public Object<Environment, ICoreWebView2Environment> {
 public:
  // In the initializer, the inner `profile` is the parameter and the outer one the member. After
  // the move the parameter is empty, so code added to the body must use `this->profile`.
  explicit Environment(std::string version, std::shared_ptr<Profile> profile = nullptr)
      : profile(std::move(profile)), version_(std::move(version)) {}
  // The finished controller is delivered to the handler. The return value speaks for the call
  // itself, so a host has to check the result passed to the handler too.
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent_window, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
  // The headers arrive as one block of text, while ResponseHeaders stores separate name and value
  // pairs, so the text has to be split on the way in.
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status_code, LPCWSTR reason_phrase,
                                                      LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** response) override;
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override;
  HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(IUnknown* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken token) override;

  // Shared, so several environments can work on the same profile, which lives until the last of
  // them lets go. Code that reads it has to allow for null.
  std::shared_ptr<Profile> profile;  // none for the probing objects

 private:
  std::string version_;
};

}  // namespace veskor::webview2::standin
