/*
 * Hosts the browser engine inside a parent window. create() asks the environment for a controller,
 * and its completion runs attach(), which applies settings, registers scripts and handlers, fits
 * the view and navigates last. From then on engine events drive the on_ methods. A page's call
 * goes from on_web_message to the window's event sink, and its answer returns through the main
 * queue to post_reply, which drops it if the document count has moved on since the call. close()
 * clears the event sink and the engine pointers, and late completions, messages and replies check
 * these before acting.
 */
#include "platform/windows/webview2_view.h"

// The headers below need the types windows.h declares.
#include <shlwapi.h>

#include "base/url.h"
#include "platform/windows/base/wide_text.h"
#include "platform/windows/webview2/handler.h"
#include "platform/windows/webview2_bridge_transport.h"
#include "webshell/bridge_message.h"
#include "webshell/bridge_script.h"
#include "webshell/local_origin.h"
#include "webshell/packaged_response.h"

namespace veskor::platform {

using namespace webview2;

namespace {

// Pads to eight hex digits, so E_POINTER gives "0x80004003"; the cast keeps a negative HRESULT
// from being read as a signed number.
std::string hresult_text(HRESULT result) {
  char code[16];
  std::snprintf(code, sizeof code, "%08lx", static_cast<unsigned long>(result));
  return std::string("0x") + code;
}

// A failed getter, a null result and an empty string all come back as "", so callers can only
// treat empty as "not known".
std::string take_string(const std::function<HRESULT(LPWSTR*)>& getter) {
  CoTaskMemString text;
  if (FAILED(getter(text.put())) || !text.get()) return {};
  return from_wide(text.get());
}

}  // namespace

// `description` is moved from by the time url_ is set, so url_ copies from the member instead.
// That relies on description_ being declared before url_ in the class.
WebView2View::WebView2View(HWND parent, webshell::WindowDescription description, webshell::WindowEvents& events,
                           ViewContext context)
    : parent_(parent),
      description_(std::move(description)),
      events_(&events),
      context_(std::move(context)),
      url_(description_.url) {}

// The view must already be owned by a shared_ptr: otherwise weak_from_this() is empty and the
// completion closes the controller without running either callback. A refusal of the request
// itself runs `failed` before create() returns, and a view closed in the meantime gets neither
// callback.
void WebView2View::create(ComPtr<ICoreWebView2Environment> environment, Shown shown, Failed failed) {
  // The window went before the engine was ready: no view is wanted.
  if (!events_) return;
  environment_ = std::move(environment);
  auto handler = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      [weak = weak_from_this(), shown, failed](HRESULT result, ICoreWebView2Controller* controller) {
        auto view = weak.lock();
        // Locking alone is not enough: somebody may still hold the view after close(), and then
        // only the null events_ tells that the window is gone.
        if (!view || !view->events_) {
          // The window went while the engine made its view.
          if (controller) controller->Close();
          return S_OK;
        }
        if (FAILED(result) || !controller) {
          // A success code without a controller is reported as E_POINTER, so that the message
          // never shows a code that means success.
          failed("the browser engine refused the view (" + hresult_text(FAILED(result) ? result : E_POINTER) + ")");
          return S_OK;
        }
        if (auto attached = view->attach(controller); !attached) {
          controller->Close();
          failed(attached.error());
          return S_OK;
        }
        shown();
        return S_OK;
      });
  HRESULT result = environment_->CreateCoreWebView2Controller(parent_, handler.get());
  if (FAILED(result)) failed("the browser engine refused the view (" + hresult_text(result) + ")");
}

// Takes its own reference to the controller, which the engine only lends for the callback.
// Scripts, settings and handlers come before Navigate so that the first document already runs
// under them. An error returned here makes the completion in create() close the controller and
// report the text.
std::expected<void, std::string> WebView2View::attach(ICoreWebView2Controller* controller) {
  controller_ = ComPtr<ICoreWebView2Controller>::share(controller);
  if (HRESULT result = controller_->get_CoreWebView2(webview_.put()); FAILED(result) || !webview_) {
    return std::unexpected("the browser engine gave no webview (" + hresult_text(result) + ")");
  }
  apply_settings();
  add_scripts();
  if (auto added = add_handlers(); !added) return added;
  // The size is read now because any fit() made while the controller was pending had nothing to
  // resize.
  RECT client{};
  GetClientRect(parent_, &client);
  fit(client);
  controller_->put_IsVisible(TRUE);
  // Uses url_, not the description's address: a navigate() during the wait has replaced it.
  if (HRESULT result = webview_->Navigate(to_wide(url_).c_str()); FAILED(result)) {
    return std::unexpected("the browser engine does not load " + url_ + " (" + hresult_text(result) + ")");
  }
  return {};
}

// Best effort, unlike add_handlers(): without a settings object the view goes on with the engine's
// defaults.
void WebView2View::apply_settings() {
  ComPtr<ICoreWebView2Settings> settings;
  if (FAILED(webview_->get_Settings(settings.put())) || !settings) return;
  // The page-zoom keys and gestures are off; the context menu stays the
  // engine's, for the page script to hold back where it wants to.
  settings->put_IsZoomControlEnabled(FALSE);
  settings->put_AreDevToolsEnabled(FALSE);
  settings->put_AreHostObjectsAllowed(FALSE);
  if (description_.user_agent.empty()) return;
  // An older runtime without the setting keeps its own user agent.
  if (auto with_agent = settings.query<ICoreWebView2Settings2>()) {
    with_agent->put_UserAgent(to_wide(description_.user_agent).c_str());
  }
}

void WebView2View::add_scripts() {
  // Registered in this order, run in this order, before the document's own scripts.
  std::string scripts[] = {description_.init_script, std::string(webshell::bridge_page_script),
                           std::string(webview2_bridge_transport)};
  for (const auto& script : scripts) {
    // An empty script would leave the top-level test of top_level_only() without a statement,
    // which is a syntax error.
    if (script.empty()) continue;
    webview_->AddScriptToExecuteOnDocumentCreated(to_wide(top_level_only(script)).c_str(), nullptr);
  }
}

// The handlers capture only a weak pointer, so the webview's hold on them does not keep the view
// alive. One token is overwritten by each registration because no handler is removed singly.
std::expected<void, std::string> WebView2View::add_handlers() {
  auto weak = weak_from_this();
  EventRegistrationToken token{};
  auto navigation = make_handler<ICoreWebView2NavigationStartingEventHandler>(
      [weak](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        auto view = weak.lock();
        return view && args ? view->on_navigation_starting(args) : S_OK;
      });
  auto content_loading = make_handler<ICoreWebView2ContentLoadingEventHandler>(
      [weak](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
        auto view = weak.lock();
        return view ? view->on_content_loading() : S_OK;
      });
  auto new_window = make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
      [weak](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
        if (!args) return S_OK;
        // The engine never opens a window of its own, also once the view is gone.
        args->put_Handled(TRUE);
        auto view = weak.lock();
        return view ? view->on_new_window_requested(args) : S_OK;
      });
  auto message = make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
      [weak](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        auto view = weak.lock();
        return view && args ? view->on_web_message(args) : S_OK;
      });
  auto resource = make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
      [weak](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        auto view = weak.lock();
        return view && args ? view->on_web_resource_requested(args) : S_OK;
      });
  // Without any of these the window would break a rule: no view then.
  if (FAILED(webview_->add_NavigationStarting(navigation.get(), &token)) ||
      FAILED(webview_->add_ContentLoading(content_loading.get(), &token)) ||
      FAILED(webview_->add_NewWindowRequested(new_window.get(), &token)) ||
      FAILED(webview_->add_WebMessageReceived(message.get(), &token)) ||
      FAILED(webview_->add_WebResourceRequested(resource.get(), &token))) {
    return std::unexpected(std::string("the browser engine took no event handlers"));
  }
  std::wstring origin = to_wide(webshell::local_origin.text()) + L"/*";
  // Every request to the origin, frames of other origins included, where the runtime can say so.
  HRESULT filtered = E_NOINTERFACE;
  // Starting from E_NOINTERFACE sends both cases to the older filter call below: a runtime without
  // this interface, and one whose newer call fails.
  if (auto every_source = webview_.query<ICoreWebView2_22>()) {
    filtered = every_source->AddWebResourceRequestedFilterWithRequestSourceKinds(
        origin.c_str(), WebResourceContext::All, WebResourceRequestSourceKinds::All);
  }
  if (FAILED(filtered)) filtered = webview_->AddWebResourceRequestedFilter(origin.c_str(), WebResourceContext::All);
  if (FAILED(filtered)) return std::unexpected(std::string("the browser engine does not serve the packaged pages"));
  return {};
}

// An address that does not parse is cancelled without asking the window. With no on_navigation
// callback, every address that parses is let through.
HRESULT WebView2View::on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args) {
  std::string uri = take_string([&](LPWSTR* out) { return args->get_Uri(out); });
  auto url = parse_url(uri);
  bool allowed = url && (!description_.on_navigation || description_.on_navigation(*url));
  if (!allowed) return args->put_Cancel(TRUE);
  // The page changes only when the navigation commits, if it does.
  return S_OK;
}

HRESULT WebView2View::on_content_loading() {
  if (!webview_) return S_OK;
  // From here on, replies to the previous document are stale: a call taken under count 3 finds 4
  // in post_reply() and is dropped.
  ++document_;
  std::string source = take_string([&](LPWSTR* out) { return webview_->get_Source(out); });
  if (!source.empty()) url_ = source;
  return S_OK;
}

// The request was marked handled before this runs, so returning early means that no window opens
// at all.
HRESULT WebView2View::on_new_window_requested(ICoreWebView2NewWindowRequestedEventArgs* args) {
  std::string uri = take_string([&](LPWSTR* out) { return args->get_Uri(out); });
  if (uri.empty() || !description_.on_new_window) return S_OK;
  // A runtime that cannot say counts the request as script's own.
  BOOL by_user = FALSE;
  if (FAILED(args->get_IsUserInitiated(&by_user))) by_user = FALSE;
  if (auto url = parse_url(uri)) description_.on_new_window(*url, by_user != FALSE);
  return S_OK;
}

// Three outcomes: a message that cannot be read is dropped, one with an id but a bad call is
// answered with its error at once, and a good one goes to the window with a respond function for
// later.
HRESULT WebView2View::on_web_message(ICoreWebView2WebMessageReceivedEventArgs* args) {
  if (!events_) return S_OK;
  std::string source = take_string([&](LPWSTR* out) { return args->get_Source(out); });
  std::string json = take_string([&](LPWSTR* out) { return args->get_WebMessageAsJson(out); });
  auto message = webshell::read_bridge_message(json);
  if (!message) return S_OK;
  // Only the document the view shows sends calls: a reply goes to it, and
  // to nobody else, so a message of any other sender is not answered.
  if (source.empty() || source != current_url()) return S_OK;
  // Copied now, because document_ may have advanced by the time the answer is ready.
  std::uint64_t document = document_;
  if (!message->call) {
    post_reply(document, webshell::bridge_reply(message->id, std::unexpected(message->call.error())));
    return S_OK;
  }
  auto url = parse_url(source);
  webshell::Invoke invoke;
  invoke.command = std::move(message->call->command);
  invoke.args = std::move(message->call->args);
  invoke.caller.url = source;
  invoke.caller.packaged_page = url && webshell::is_local_origin(*url);
  // Holds the queue itself and the view only weakly, so it can be called after the view has gone.
  // The reply text is built where respond is called; locking the view and posting to the page
  // happen in the queued task.
  invoke.respond = [weak = weak_from_this(), main_queue = context_.main_queue, document,
                    id = message->id](webshell::InvokeResult result) {
    // Once the loop has ended there is no page left to answer.
    (void)main_queue->post([weak, document, reply = webshell::bridge_reply(id, result)] {
      if (auto view = weak.lock()) view->post_reply(document, reply);
    });
  };
  events_->on_invoke(std::move(invoke));
  return S_OK;
}

// The count is compared at delivery, not when the reply is queued, so a document change while the
// task waits is noticed too. After close() webview_ is null and the reply is dropped.
void WebView2View::post_reply(std::uint64_t document, const std::string& json) {
  // The document that asked has been left: its promise went with it.
  if (!webview_ || document != document_) return;
  webview_->PostWebMessageAsJson(to_wide(json).c_str());
}

// Returning S_OK without setting a response leaves the request to the engine; that happens when
// the request cannot be read or answer_packaged_request() has no answer for it.
HRESULT WebView2View::on_web_resource_requested(ICoreWebView2WebResourceRequestedEventArgs* args) {
  // The engine may still ask a view it has let go of: nobody is served then.
  if (!environment_) return S_OK;
  ComPtr<ICoreWebView2WebResourceRequest> request;
  if (FAILED(args->get_Request(request.put())) || !request) return S_OK;
  std::string uri = take_string([&](LPWSTR* out) { return request->get_Uri(out); });
  std::string method = take_string([&](LPWSTR* out) { return request->get_Method(out); });
  auto answer = webshell::answer_packaged_request(*context_.config, uri, method.empty() ? "GET" : method);
  if (!answer) return S_OK;
  ComPtr<IStream> content;
  // An empty body leaves the stream null, which stands for a response without content.
  // SHCreateMemStream copies the bytes, so `answer` need not outlive this call.
  if (!answer->body.empty()) {
    content = ComPtr<IStream>::adopt(
        SHCreateMemStream(reinterpret_cast<const BYTE*>(answer->body.data()), static_cast<UINT>(answer->body.size())));
  }
  ComPtr<ICoreWebView2WebResourceResponse> response;
  HRESULT made =
      environment_->CreateWebResourceResponse(content.get(), answer->status, to_wide(answer->reason).c_str(),
                                              to_wide(webshell::header_block(*answer)).c_str(), response.put());
  if (FAILED(made) || !response) return made;
  return args->put_Response(response.get());
}

// Before the view exists this only records the address and reports success; attach() loads it
// later. Afterwards an error means that the engine refused to start loading, while a page that
// fails later is not reported here.
webshell::Status WebView2View::navigate(const std::string& url) {
  url_ = url;
  if (!webview_) return {};  // shown once the view exists
  if (HRESULT result = webview_->Navigate(to_wide(url).c_str()); FAILED(result)) {
    return std::unexpected("the browser engine does not load " + url + " (" + hresult_text(result) + ")");
  }
  return {};
}

// The engine's own address wins over url_, which navigate() changes before anything has loaded.
// on_web_message() relies on this when it compares a sender with the page shown.
std::string WebView2View::current_url() const {
  if (!webview_) return url_;
  std::string source = take_string([&](LPWSTR* out) { return webview_->get_Source(out); });
  return source.empty() ? url_ : source;
}

// Does nothing until the controller exists; attach() then fits the view to the window's size at
// that moment.
void WebView2View::fit(const RECT& client) {
  if (controller_) controller_->put_Bounds(client);
}

// The bounds are relative to the parent, so moving the window does not change them and the engine
// has to be told separately.
void WebView2View::parent_moved() {
  if (controller_) controller_->NotifyParentWindowPositionChanged();
}

void WebView2View::focus() {
  if (controller_) controller_->MoveFocus(MoveFocusReason::Programmatic);
}

// events_ is cleared first, so a message arriving while the controller closes no longer reaches
// the window. The controller must be closed before its reference is dropped. Afterwards
// current_url() falls back to the stored address, and fit(), parent_moved() and focus() do
// nothing.
void WebView2View::close() {
  events_ = nullptr;
  if (controller_) controller_->Close();
  webview_.reset();
  controller_.reset();
  environment_.reset();
}

}  // namespace veskor::platform
