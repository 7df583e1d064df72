// The Win32 backend of the window shell (windows; the webview comes with the
// engine loader).
#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "webshell/backend.h"

namespace veskor::platform {

class Win32Backend final : public webshell::Backend {
 public:
  Win32Backend();
  ~Win32Backend() override;

  void set_listener(webshell::BackendListener* listener) override { listener_ = listener; }
  void set_app_config(const webshell::AppConfig* config) override { config_ = config; }

  bool post(std::function<void()> task) override;
  int run(std::function<void()> on_started) override;
  void exit(int code) override;

  webshell::Status create_window(webshell::WindowDescription description) override;
  bool has_window(std::string_view label) override;
  webshell::Status set_min_inner_size(std::string_view label, webshell::LogicalSize size) override;
  webshell::Status show(std::string_view label) override;
  webshell::Status unminimize(std::string_view label) override;
  webshell::Status set_focus(std::string_view label) override;
  webshell::Status navigate(std::string_view label, const std::string& url) override;
  std::expected<std::string, std::string> current_url(std::string_view label) override;
  std::expected<webshell::WindowGeometry, std::string> geometry(std::string_view label) override;
  webshell::Status set_geometry(std::string_view label, const webshell::WindowGeometry& geometry) override;
  std::vector<std::string> window_labels() override;
  std::expected<std::string, std::string> engine_version() override;
  webshell::Status open_with_system(const std::string& url) override;
  void show_message_dialog(webshell::MessageDialog dialog, std::function<void(bool)> answered) override;

  struct Window;
  void window_destroyed(const std::string& label);
  void drain();

 private:
  Window* find(std::string_view label);

  webshell::BackendListener* listener_ = nullptr;
  const webshell::AppConfig* config_ = nullptr;
  std::map<std::string, std::unique_ptr<Window>, std::less<>> windows_;
  HWND dispatcher_ = nullptr;  // message-only window that runs posted tasks
  int exit_code_ = 0;

  std::mutex posted_mutex_;
  std::deque<std::function<void()>> posted_;
  bool closed_ = false;
};

}  // namespace veskor::platform
