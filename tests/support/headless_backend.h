// A window-shell backend without a display: it records what the program asks
// of windows and lets a test play the engine (navigations, new-window
// requests, bridge calls, closing windows).
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "webshell/backend.h"

namespace veskor::testing {

struct HeadlessWindow {
  webshell::WindowDescription description;
  std::string url;
  webshell::WindowGeometry geometry;
  std::vector<std::string> calls;            // "show", "unminimize", "focus", "min 900x600", "navigate <url>"
  webshell::WindowEvents* events = nullptr;  // the shell's, while the window object lives
};

struct RecordedDialog {
  webshell::MessageDialog dialog;
  std::function<void(bool)> answered;
};

class HeadlessBackend final : public webshell::Backend {
 public:
  // Shared with the test after the backend moved into the application.
  // Windows are kept under the label the shell made them with, also once
  // destroyed objects are gone, so a test can read what happened to them.
  struct Record {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, HeadlessWindow, std::less<>> windows;
    std::vector<std::string> created;  // labels, in order
    std::vector<std::string> deleted;  // labels of the window objects the shell deleted, in order
    std::vector<std::string> opened;   // URLs handed to the system
    std::vector<RecordedDialog> dialogs;
    // What every window answers for its monitors, frame and minimum size.
    webshell::PlacementBounds placement;
    std::string engine_version = "120.0.1.2";
    bool engine_missing = false;
    bool fail_create = false;
  };

  explicit HeadlessBackend(std::shared_ptr<Record> record) : record_(std::move(record)) {}

  void attach(const webshell::AppConfig&, std::shared_ptr<webshell::MainQueue> main_queue) override;
  bool wake() override;
  int run() override;
  void exit(int code) override;

  std::expected<std::unique_ptr<webshell::PlatformWindow>, std::string> create_window(
      webshell::WindowDescription description, webshell::WindowEvents& events) override;
  std::expected<std::string, std::string> engine_version() override;
  webshell::Status open_with_system(const std::string& url) override;
  void show_message_dialog(webshell::MessageDialog dialog, std::function<void(bool)> answered) override;

  // Playing the engine (main thread, i.e. from a posted task), on the live
  // window with this label; false or nothing when there is none.
  bool start_navigation(const std::string& label, const std::string& url);
  // `by_user`: as the engine reports it, a person started the request.
  void request_new_window(const std::string& label, const std::string& url, bool by_user = true);
  // From the window `invoke.caller.window_label` names.
  bool send_invoke(webshell::Invoke invoke);
  // The native window is gone (a person closed it, say).
  void destroy_window(const std::string& label);

 private:
  std::shared_ptr<Record> record_;
  std::shared_ptr<webshell::MainQueue> main_queue_;
  std::mutex loop_mutex_;
  std::condition_variable loop_changed_;
  bool woken_ = false;
  std::optional<int> exit_code_;
};

}  // namespace veskor::testing
