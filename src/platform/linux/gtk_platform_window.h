// One window of the GTK backend: a top-level GtkWindow holding one webview.
#pragma once

#include <memory>

#include "platform/linux/gtk_window.h"
#include "webshell/platform_window.h"

namespace veskor::platform {

class GtkPlatformWindow final : public webshell::PlatformWindow {
 public:
  // Makes the native window and its webview, shows it and starts loading
  // `description.url`.
  GtkPlatformWindow(webshell::WindowDescription description, webshell::WindowEvents& events,
                    std::shared_ptr<webshell::MainQueue> main_queue, WebKitUserContentFilter* top_level_guard);
  // Destroys the native window if it is still there, without reporting it.
  ~GtkPlatformWindow() override;
  GtkPlatformWindow(const GtkPlatformWindow&) = delete;
  GtkPlatformWindow& operator=(const GtkPlatformWindow&) = delete;

  webshell::Status navigate(const std::string& url) override;
  std::expected<std::string, std::string> current_url() override;
  std::expected<webshell::WindowGeometry, std::string> geometry() override;
  webshell::Status set_geometry(const webshell::WindowGeometry& geometry) override;
  std::expected<webshell::PlacementBounds, std::string> placement_bounds() override;
  webshell::Status set_min_inner_size(webshell::LogicalSize size) override;
  webshell::Status show() override;
  webshell::Status unminimize() override;
  webshell::Status focus() override;
  webshell::Status close() override;

 private:
  GtkShellWindow shared_;  // what the signal handlers see, at a fixed address
};

}  // namespace veskor::platform
