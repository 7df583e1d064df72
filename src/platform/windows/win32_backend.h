// The Win32 backend of the window shell: Win32 windows, each with a view of
// the engine, which the runtime loader finds and starts once per process.
#pragma once

#include <windows.h>

#include <expected>
#include <memory>
#include <string>

#include "platform/windows/com_apartment.h"
#include "platform/windows/webview2_environment.h"
#include "webshell/backend.h"

namespace veskor::platform {

class Win32Backend final : public webshell::Backend {
  struct DestroyWindowDeleter {
    void operator()(HWND hwnd) const { DestroyWindow(hwnd); }
  };
  using WindowHandle = std::unique_ptr<std::remove_pointer_t<HWND>, DestroyWindowDeleter>;

 public:
  // Registers the window classes and makes the message-only window that
  // wakes the loop.
  static std::expected<std::unique_ptr<Win32Backend>, std::string> create(const webshell::BackendOptions& options);
  Win32Backend(WindowHandle dispatcher, ComApartment com, const webshell::BackendOptions& options)
      : com_(std::move(com)), dispatcher_(std::move(dispatcher)), environment_(options.engine_data_folder) {}
  ~Win32Backend() override = default;
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

  void attach(const webshell::AppConfig& config, std::shared_ptr<webshell::MainQueue> main_queue) override;
  bool wake() override;
  int run() override;
  void exit(int code) override;

  std::expected<std::unique_ptr<webshell::PlatformWindow>, std::string> create_window(
      webshell::WindowDescription description, webshell::WindowEvents& events) override;
  std::expected<std::string, std::string> engine_version() override;
  webshell::Status open_with_system(const std::string& url) override;
  void show_message_dialog(webshell::MessageDialog dialog, std::function<void(bool)> answered) override;

 private:
  static LRESULT CALLBACK dispatcher_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void on_view_failed(HWND window, const std::string& error);

  // Members go in reverse order: the engine's environment and the windows
  // first, COM last.
  ComApartment com_;  // the engine's objects live in this thread's apartment
  const webshell::AppConfig* config_ = nullptr;
  std::shared_ptr<webshell::MainQueue> main_queue_;
  WindowHandle dispatcher_;  // message-only window: a wake is a message to it
  int exit_code_ = 0;
  WebView2Environment environment_;
  bool any_view_shown_ = false;  // until then a refused view is a failed start
};

}  // namespace veskor::platform
