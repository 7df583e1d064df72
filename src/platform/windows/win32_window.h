// One window of the Win32 backend: a plain top-level window. The engine's
// view comes later and asynchronously, so the window keeps what it is asked
// meanwhile (the address to show) for the view to take up.
#pragma once

#include <windows.h>

#include <expected>
#include <memory>
#include <string>

#include "webshell/platform_window.h"

namespace veskor::platform {

class Win32Window final : public webshell::PlatformWindow {
  struct MadeByCreate {
    explicit MadeByCreate() = default;
  };

 public:
  // Once per process, before the first window.
  static void register_class(HINSTANCE instance);
  // Makes the native window and shows it.
  static std::expected<std::unique_ptr<Win32Window>, std::string> create(webshell::WindowDescription description,
                                                                         webshell::WindowEvents& events);
  Win32Window(MadeByCreate, webshell::WindowDescription description, webshell::WindowEvents& events);
  // Destroys the native window if it is still there, without reporting it.
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  webshell::Status navigate(const std::string& url) override;
  std::expected<std::string, std::string> current_url() override;
  std::expected<webshell::WindowGeometry, std::string> geometry() override;
  webshell::Status set_geometry(const webshell::WindowGeometry& geometry) override;
  webshell::Status set_min_inner_size(webshell::LogicalSize size) override;
  webshell::Status show() override;
  webshell::Status unminimize() override;
  webshell::Status focus() override;
  webshell::Status close() override;

 private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  webshell::WindowDescription description_;
  webshell::WindowEvents& events_;
  HWND hwnd_ = nullptr;  // null once the native window is gone
  std::string url_;      // what the view shows, or is to show once it exists
};

}  // namespace veskor::platform
