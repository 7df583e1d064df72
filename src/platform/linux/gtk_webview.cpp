// The webview of a window: user agent, page scripts, the script bridge, and
// the navigation guard and decisions wired to it.
#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "base/json.h"
#include "base/url.h"
#include "platform/linux/gtk_window.h"
#include "webshell/bridge_script.h"
#include "webshell/local_origin.h"

namespace veskor::platform {
namespace {

// The bridge's transport lives in a script world of its own: page script can
// neither see nor replace it, and it reports its own document's address.
constexpr char bridge_world[] = "veskor-bridge";
constexpr char bridge_handler[] = "veskor";
constexpr char bridge_transport_script[] = R"js((function () {
  var handler = window.webkit.messageHandlers.veskor;
  function reply(id, body) {
    body.id = id;
    window.dispatchEvent(new CustomEvent("veskor-bridge-reply", { detail: JSON.stringify(body) }));
  }
  document.addEventListener("veskor-bridge-request", function (event) {
    var request;
    try { request = JSON.parse(event.detail); } catch (e) { return; }
    if (typeof request !== "object" || request === null) return;
    var id = request.id;
    handler.postMessage(JSON.stringify({ command: String(request.command), args: request.args, url: location.href }))
      .then(function (value) { reply(id, { ok: true, value: JSON.parse(value) }); },
            function (error) { reply(id, { ok: false, error: String(error && error.message !== undefined ? error.message : error) }); });
  });
})();)js";

void add_top_frame_script(WebKitUserContentManager* manager, const std::string& source, const char* world) {
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
            : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

// Owns what a reply needs until it is sent, on the main thread.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  ~PendingReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
};

gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto* window = static_cast<GtkShellWindow*>(data);
  auto refuse = [reply](const char* text) {
    webkit_script_message_reply_return_error_message(reply, text);
    return TRUE;
  };
  if (!jsc_value_is_string(message)) return refuse("malformed bridge message");
  char* text = jsc_value_to_string(message);
  Json request = Json::parse(text, nullptr, false);
  g_free(text);
  if (!request.is_object() || !request["command"].is_string() || !request["url"].is_string()) {
    return refuse("malformed bridge message");
  }
  // The sender's own address must be the page the webview shows.
  std::string sender = request["url"].get<std::string>();
  const char* shown = webkit_web_view_get_uri(window->view);
  if (!shown || sender != shown) return refuse("the page that sent the call is no longer shown");
  auto parsed = parse_url(sender);

  webshell::Invoke invoke;
  invoke.command = request["command"].get<std::string>();
  invoke.args = request.contains("args") ? request["args"] : Json::object();
  invoke.caller.url = sender;
  invoke.caller.packaged_page = parsed && webshell::is_local_origin(*parsed);
  auto pending = std::make_shared<PendingReply>(webkit_script_message_reply_ref(reply),
                                                JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))));
  invoke.respond = [main_queue = window->main_queue, pending](webshell::InvokeResult result) {
    // Once the loop has ended there is no page left to answer.
    (void)main_queue->post([pending, result = std::move(result)] {
      if (result) {
        std::string json = result->dump();
        JSCValue* value = jsc_value_new_string(pending->context, json.c_str());
        webkit_script_message_reply_return_value(pending->reply, value);
        g_object_unref(value);
      } else {
        webkit_script_message_reply_return_error_message(pending->reply, result.error().c_str());
      }
    });
  };
  window->events->on_invoke(std::move(invoke));
  return TRUE;
}

}  // namespace

WebKitWebView* make_webview(GtkShellWindow& window, WebKitUserContentFilter* top_level_guard) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  if (!window.description.init_script.empty()) add_top_frame_script(manager, window.description.init_script, nullptr);
  add_top_frame_script(manager, std::string(webshell::bridge_page_script), nullptr);
  add_top_frame_script(manager, bridge_transport_script, bridge_world);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, bridge_handler, bridge_world);
  std::string signal = std::string("script-message-with-reply-received::") + bridge_handler;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_bridge_message), &window);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager, "web-context",
                                            webkit_web_context_get_default(), nullptr));
  g_object_unref(manager);  // the view holds it

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  if (!window.description.user_agent.empty()) {
    webkit_settings_set_user_agent(settings, window.description.user_agent.c_str());
  }
  // Script alone opens no window: window.open without a person's gesture
  // never reaches the new-window rule (which refuses it anyway).
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);

  connect_navigation(view, window, top_level_guard);
  return view;
}

}  // namespace veskor::platform
