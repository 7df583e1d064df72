// The GTK 3 + WebKitGTK backend of the window shell.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/linux/gtk_top_level_guard.h"
#include "platform/linux/gtk_window.h"
#include "webshell/backend.h"

namespace veskor::platform {

class GtkBackend final : public webshell::Backend {
 public:
  explicit GtkBackend(UserContentFilterPtr top_level_guard);
  ~GtkBackend() override;

  void set_listener(webshell::BackendListener* listener) override { listener_ = listener; }
  void set_app_config(const webshell::AppConfig* config) override;
  const webshell::AppConfig* app_config() const { return config_; }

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

  // Called by the windows' signal handlers (main thread).
  void window_event(GtkShellWindow& window, webshell::WindowEvent event);
  void window_destroyed(const std::string& label);
  void deliver_invoke(webshell::Invoke invoke);

 private:
  GtkShellWindow* find(std::string_view label);
  static void drain(GtkBackend* self);

  UserContentFilterPtr top_level_guard_;
  webshell::BackendListener* listener_ = nullptr;
  const webshell::AppConfig* config_ = nullptr;
  std::map<std::string, std::unique_ptr<GtkShellWindow>, std::less<>> windows_;
  int exit_code_ = 0;
  bool running_ = false;

  std::mutex posted_mutex_;
  std::deque<std::function<void()>> posted_;
  bool closed_ = false;
};

}  // namespace veskor::platform
