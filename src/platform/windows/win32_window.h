// One window of the Win32 backend: a top-level window holding the engine's
// view. The view comes later and asynchronously, so the window keeps what it
// is asked meanwhile (the address to show) for the view to take up.
#pragma once

#include <windows.h>

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "platform/windows/webview2_environment.h"
#include "platform/windows/webview2_view.h"
#include "webshell/platform_window.h"

namespace veskor::platform {

// What the backend lends each window; it outlives them all.
struct WindowContext {
  ViewContext view;
  WebView2Environment* environment = nullptr;
  // The engine made the window's view, or refused it.
  std::function<void()> on_view_shown;
  std::function<void(HWND window, const std::string& error)> on_view_failed;
};

class Win32Window final : public webshell::PlatformWindow {
  struct MadeByCreate {
    explicit MadeByCreate() = default;
  };

 public:
  // Once per process, before the first window.
  static void register_class(HINSTANCE instance);
  // Makes the native window, shows it and asks the environment for its view
  // (the environment must have started).
  static std::expected<std::unique_ptr<Win32Window>, std::string> create(webshell::WindowDescription description,
                                                                         webshell::WindowEvents& events,
                                                                         const WindowContext& context);
  Win32Window(MadeByCreate, webshell::WindowDescription description, webshell::WindowEvents& events);
  // Destroys the native window if it is still there, without reporting it.
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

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
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void report(webshell::WindowEvent event);

  webshell::WindowDescription description_;
  webshell::WindowEvents& events_;
  HWND hwnd_ = nullptr;  // null once the native window is gone
  std::shared_ptr<WebView2View> view_;
  bool restores_maximized_ = false;  // maximized, or minimized from maximized
};

}  // namespace veskor::platform
