// Where a webview may go: the policy answers for navigations and new windows,
// and the top-level loads the guard stops, which the navigation rule decides.
#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <utility>

#include "base/url.h"
#include "platform/linux/gtk_top_level_guard.h"
#include "platform/linux/gtk_window.h"

namespace veskor::platform {
namespace {

// Links a person follows in the window's own document. A click in a frame
// never reaches this document, so such a link is surely the window's own
// navigation: the rule decides it at once, before the engine sets out to
// leave the page (which would stop the page's loads and ask its unload
// handlers). Runs in a script world of its own that page script cannot reach.
constexpr char link_watch_world[] = "veskor-navigation";
constexpr char link_watch_handler[] = "veskorFollowedLink";
constexpr char link_watch_script[] = R"js((function () {
  var handler = window.webkit.messageHandlers.veskorFollowedLink;
  window.addEventListener("click", function (event) {
    if (!event.isTrusted || event.defaultPrevented || event.button !== 0) return;
    if (event.ctrlKey || event.shiftKey || event.altKey || event.metaKey) return;
    var link = event.target instanceof Element ? event.target.closest("a[href], area[href]") : null;
    if (!link || typeof link.href !== "string" || link.hasAttribute("download")) return;
    var base = document.querySelector("base[target]");
    var target = (link.getAttribute("target") || (base && base.getAttribute("target")) || "").toLowerCase();
    if (target !== "" && target !== "_self" && target !== "_top" && target !== "_parent") return;
    handler.postMessage(link.href);
  });
})();)js";

// Addresses the engine's content blocker never looks at, so the guard cannot
// stop them at top level; the navigation rule judges them at once, for frames
// too. It hands none of them to the system.
bool unseen_by_guard(const Url& url) { return url.scheme() == "about" || url.scheme() == "data"; }

void open_new_window(GtkShellWindow& window, WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  auto parsed = parse_url(uri && *uri ? uri : "about:blank");
  if (parsed && window.description.on_new_window) {
    window.description.on_new_window(*parsed, webkit_navigation_action_is_user_gesture(action) != FALSE);
  }
}

// The link the window's document just reported is good for the very next
// policy question only.
bool followed_in_window(GtkShellWindow& window, WebKitNavigationAction* action, const char* uri) {
  std::string link = std::exchange(window.followed_link, {});
  return webkit_navigation_action_is_user_gesture(action) &&
         webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED && link == uri;
}

void decide_navigation(GtkShellWindow& window, WebKitPolicyDecision* decision, WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  auto parsed = parse_url(uri ? uri : "");
  if (!parsed) return webkit_policy_decision_ignore(decision);
  const auto& rule = window.description.on_navigation;
  if (!rule) return webkit_policy_decision_use(decision);
  if (followed_in_window(window, action, uri) || unseen_by_guard(*parsed)) {
    return rule(*parsed) ? webkit_policy_decision_use(decision) : webkit_policy_decision_ignore(decision);
  }
  // Whichever frame this is for, it may go on: a frame loads what its page
  // asked for, and the guard stops a top-level load the rule has to decide.
  if (webkit_navigation_action_is_redirect(action)) window.top_level_load.note_redirect(uri);
  webkit_policy_decision_use(decision);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* window = static_cast<GtkShellWindow*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      decide_navigation(
          *window, decision,
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      webkit_policy_decision_ignore(decision);
      open_new_window(*window, action);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  open_new_window(*static_cast<GtkShellWindow*>(data), action);
  return nullptr;  // the engine never opens a window of its own
}

void on_followed_link(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  char* link = jsc_value_to_string(value);
  static_cast<GtkShellWindow*>(data)->followed_link = link;
  g_free(link);
}

// Load events name the main frame only.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& load = static_cast<GtkShellWindow*>(data)->top_level_load;
  if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED) load.step();
  if (event == WEBKIT_LOAD_COMMITTED) load.end();
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError* error, gpointer data) {
  auto* window = static_cast<GtkShellWindow*>(data);
  std::optional<std::string> redirect = window->top_level_load.sole_redirect();
  window->top_level_load.end();
  if (!stopped_by_guard(error)) return FALSE;  // the engine's own error page
  const auto& rule = window->description.on_navigation;
  auto failing = parse_url(failing_uri ? failing_uri : "");
  // The rule acts on the stopped address (and opens it where it belongs);
  // after a redirect the engine names the address that redirected, which the
  // window may show, and the redirect's target is what was stopped.
  if (rule && failing && rule(*failing) && redirect) {
    if (auto target = parse_url(*redirect)) (void)rule(*target);  // stopped already: nothing to cancel
  }
  return TRUE;  // the page stays as it was
}

}  // namespace

void TopLevelLoad::note_redirect(const char* uri) {
  if (!under_way) return;
  if (++redirects == 1) redirect = uri;
}

void TopLevelLoad::step() {
  under_way = true;
  redirects = 0;
  redirect.clear();
}

void TopLevelLoad::end() {
  under_way = false;
  redirects = 0;
  redirect.clear();
}

std::optional<std::string> TopLevelLoad::sole_redirect() const {
  // A frame that redirected at the same moment makes it unclear which
  // redirect was the main frame's: then nothing is opened.
  if (redirects != 1) return std::nullopt;
  return redirect;
}

void connect_navigation(WebKitWebView* view, GtkShellWindow& window, WebKitUserContentFilter* top_level_guard) {
  if (window.description.on_navigation) {
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    webkit_user_content_manager_add_filter(manager, top_level_guard);
    WebKitUserScript* script = webkit_user_script_new_for_world(link_watch_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                                link_watch_world, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_in_world(manager, link_watch_handler, link_watch_world);
    std::string signal = std::string("script-message-received::") + link_watch_handler;
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_followed_link), &window);
  }
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &window);
  g_signal_connect(view, "create", G_CALLBACK(on_create), &window);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &window);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), &window);
}

}  // namespace veskor::platform
