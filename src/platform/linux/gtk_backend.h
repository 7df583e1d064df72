// The GTK 3 + WebKitGTK backend of the window shell.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "platform/linux/gtk_top_level_guard.h"
#include "webshell/backend.h"

namespace veskor::platform {

// The packaged scheme's handler is given this object's address, so the backend must stay in place
// while pages can still ask for files.
class GtkBackend final : public webshell::Backend {
 public:
  explicit GtkBackend(UserContentFilterPtr top_level_guard);

  void attach(const webshell::AppConfig& config, std::shared_ptr<webshell::MainQueue> main_queue) override;
  const webshell::AppConfig* app_config() const { return config_; }

  bool wake() override;
  int run() override;
  void exit(int code) override;

  std::expected<std::unique_ptr<webshell::PlatformWindow>, std::string> create_window(
      webshell::WindowDescription description, webshell::WindowEvents& events) override;
  std::expected<std::string, std::string> engine_version() override;
  webshell::Status open_with_system(const std::string& url) override;
  void show_message_dialog(webshell::MessageDialog dialog, std::function<void(bool)> answered) override;

 private:
  // Owned here and lent to the windows that create_window makes.
  UserContentFilterPtr top_level_guard_;
  // Borrowed through attach and null before it; the packaged scheme answers "not found" while it
  // is null.
  const webshell::AppConfig* config_ = nullptr;
  // Shared with the idle sources that wake adds and with the windows.
  std::shared_ptr<webshell::MainQueue> main_queue_;
  int exit_code_ = 0;
  // True only while run is inside gtk_main; exit reads it before it asks the loop to quit.
  bool running_ = false;
};

// Opens the display and makes the backend; the window module's entry.
std::expected<std::unique_ptr<webshell::Backend>, std::string> make_gtk_backend();

}  // namespace veskor::platform
