// What the signal handlers of one GTK window share: the top-level GtkWindow,
// its webview, and the shell's interface for the window's reports.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "webshell/main_queue.h"
#include "webshell/platform_window.h"
#include "webshell/window.h"

// GLib-based types are forward-declared by the struct tags their libraries chose.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentFilter WebKitUserContentFilter;
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace veskor::platform {

class GtkBackend;

// The main frame's load under way, as far as a load the top-level guard stops
// needs it: after a redirect the engine names the address that redirected,
// and the redirect's target is only known from the policy answer before.
struct TopLevelLoad {
  bool under_way = false;
  int redirects = 0;  // decided since the main frame's last step, by any frame
  std::string redirect;

  void note_redirect(const char* uri);
  void step();  // started, or followed a redirect
  void end();
  std::optional<std::string> sole_redirect() const;
};

struct GtkShellWindow {
  webshell::WindowEvents* events = nullptr;
  std::shared_ptr<webshell::MainQueue> main_queue;  // bridge replies leave from the main thread
  GtkWidget* window = nullptr;                      // null once the native window is gone
  WebKitWebView* view = nullptr;
  webshell::WindowDescription description;
  // Read when the window reports and when it is placed, so it still answers
  // while the native window goes away.
  webshell::WindowGeometry last_geometry;
  TopLevelLoad top_level_load;
  std::string followed_link;  // reported by the window's document, for the next policy question
};

// Makes the webview of `window` with the shell's settings, scripts, bridge and
// navigation decisions wired to the window's reports; `top_level_guard` guards windows
// that have a navigation rule.
WebKitWebView* make_webview(GtkShellWindow& window, WebKitUserContentFilter* top_level_guard);

// Wires the policy answers, the links followed in the window's document and
// the loads `top_level_guard` stops to the window's rules.
void connect_navigation(WebKitWebView* view, GtkShellWindow& window, WebKitUserContentFilter* top_level_guard);

// Serves the packaged files from the local origin (once per process).
void register_packaged_scheme(const GtkBackend& backend);

}  // namespace veskor::platform
