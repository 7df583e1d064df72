// A window-shell backend without a display: it records what the program asks
// of windows and lets a test play the engine (navigations, new-window
// requests, bridge calls, closing windows).
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "webshell/backend.h"

namespace veskor::testing {

struct HeadlessWindow {
  webshell::WindowDescription description;
  std::string url;
  webshell::WindowGeometry geometry;
  std::vector<std::string> calls;  // "show", "unminimize", "focus", "min 900x600", "navigate <url>"
};

struct RecordedDialog {
  webshell::MessageDialog dialog;
  std::function<void(bool)> answered;
};

class HeadlessBackend final : public webshell::Backend {
 public:
  // Shared with the test after the backend moved into the application.
  struct Record {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, HeadlessWindow, std::less<>> windows;
    std::vector<std::string> created;  // labels, in order
    std::vector<std::string> opened;   // URLs handed to the system
    std::vector<RecordedDialog> dialogs;
    std::string engine_version = "120.0.1.2";
    bool engine_missing = false;
    bool fail_create = false;
  };

  explicit HeadlessBackend(std::shared_ptr<Record> record) : record_(std::move(record)) {}

  void set_listener(webshell::BackendListener* listener) override { listener_ = listener; }
  void set_app_config(const webshell::AppConfig*) override {}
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

  // Playing the engine (main thread, i.e. from a posted task).
  bool start_navigation(const std::string& label, const std::string& url);
  void request_new_window(const std::string& label, const std::string& url);
  void send_invoke(webshell::Invoke invoke);
  void destroy_window(const std::string& label);

 private:
  std::shared_ptr<Record> record_;
  webshell::BackendListener* listener_ = nullptr;
  std::mutex queue_mutex_;
  std::condition_variable queue_changed_;
  std::deque<std::function<void()>> queue_;
  bool running_ = false;
  bool closed_ = false;
  std::optional<int> exit_code_;
};

}  // namespace veskor::testing
