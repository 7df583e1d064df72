// What a platform gives the window shell: an event loop, windows with one
// webview each, and a few system services. Every method runs on the main
// thread, except post().
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "webshell/app_config.h"
#include "webshell/invoke.h"
#include "webshell/window.h"

namespace veskor::webshell {

using Status = std::expected<void, std::string>;

enum class WindowEvent { CloseRequested, Destroyed, Moved, Resized, Focused };

struct MessageDialog {
  std::string title;
  std::string message;
  std::string ok_label;      // first button
  std::string cancel_label;  // second button
};

// How the backend reports to the shell (called on the main thread).
class BackendListener {
 public:
  virtual ~BackendListener() = default;
  virtual void on_window_event(const std::string& label, WindowEvent event) = 0;
  // A bridge call from the top-level document of a window; the backend has
  // made sure `caller.url` is the address of the document that sent it.
  virtual void on_invoke(Invoke invoke) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  virtual void set_listener(BackendListener* listener) = 0;
  virtual void set_app_config(const AppConfig* config) = 0;

  // Any thread: runs `task` on the main thread, in order. False once the loop is gone.
  virtual bool post(std::function<void()> task) = 0;
  // Runs the event loop; `on_started` is its first event. Returns the exit code.
  virtual int run(std::function<void()> on_started) = 0;
  virtual void exit(int code) = 0;

  virtual Status create_window(WindowDescription description) = 0;
  virtual bool has_window(std::string_view label) = 0;
  virtual Status set_min_inner_size(std::string_view label, LogicalSize size) = 0;
  virtual Status show(std::string_view label) = 0;
  virtual Status unminimize(std::string_view label) = 0;
  virtual Status set_focus(std::string_view label) = 0;
  virtual Status navigate(std::string_view label, const std::string& url) = 0;
  virtual std::expected<std::string, std::string> current_url(std::string_view label) = 0;
  virtual std::expected<WindowGeometry, std::string> geometry(std::string_view label) = 0;
  virtual Status set_geometry(std::string_view label, const WindowGeometry& geometry) = 0;
  virtual std::vector<std::string> window_labels() = 0;

  // Version of the installed browser engine, or an error when it cannot be read.
  virtual std::expected<std::string, std::string> engine_version() = 0;
  // Any thread: hands a URL to the system's default handler.
  virtual Status open_with_system(const std::string& url) = 0;
  // Opens a dialog without owner window; `answered` gets true for the first
  // button and runs on a thread of its own once the dialog is closed.
  virtual void show_message_dialog(MessageDialog dialog, std::function<void(bool)> answered) = 0;
};

// The backend of the platform this program was built for, or why it cannot run.
std::expected<std::unique_ptr<Backend>, std::string> make_platform_backend();

}  // namespace veskor::webshell
