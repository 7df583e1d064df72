// One window of the GTK backend: a top-level GtkWindow holding one webview.
#pragma once

#include <string>

#include "webshell/window.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace veskor::platform {

class GtkBackend;

struct GtkShellWindow {
  GtkBackend* backend = nullptr;
  std::string label;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  webshell::WindowDescription description;
  webshell::WindowGeometry last_geometry;
};

// Makes the webview of `window` with the shell's settings, scripts, bridge and
// navigation decisions wired to the backend.
WebKitWebView* make_webview(GtkShellWindow& window);

// Serves the packaged files from the local origin (once per process).
void register_packaged_scheme(const GtkBackend& backend);

}  // namespace veskor::platform
