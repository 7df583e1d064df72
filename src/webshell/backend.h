// What a platform gives the window shell: an event loop, windows with one
// webview each, and a few system services. The shell owns the labels, the
// window lookup and the main-thread task queue; a backend only wakes its
// loop to drain that queue and makes one window object per window. Every
// method runs on the main thread, except wake() and open_with_system().
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/native_path.h"
#include "webshell/app_config.h"
#include "webshell/main_queue.h"
#include "webshell/platform_window.h"
#include "webshell/window.h"

namespace veskor::webshell {

struct MessageDialog {
  std::string title;
  std::string message;
  std::string ok_label;      // first button
  std::string cancel_label;  // second button
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Once, before anything else: the program's description, and the shell's
  // queue, which the backend drains on the main thread after each wake() and
  // may post to (a bridge reply that has to be sent from the main thread).
  // Both outlive every window the backend makes.
  virtual void attach(const AppConfig& config, std::shared_ptr<MainQueue> main_queue) = 0;
  // Any thread, also before run(); must not block: makes the loop drain the
  // main queue soon. False when the loop cannot be reached.
  virtual bool wake() = 0;
  // Runs the event loop until exit(). Returns the exit code.
  virtual int run() = 0;
  virtual void exit(int code) = 0;

  // Makes the window and starts loading `description.url`. The window
  // reports through `events` and is deleted by the shell.
  virtual std::expected<std::unique_ptr<PlatformWindow>, std::string> create_window(WindowDescription description,
                                                                                    WindowEvents& events) = 0;

  // Version of the installed browser engine, or an error when it cannot be read.
  virtual std::expected<std::string, std::string> engine_version() = 0;
  // Any thread: hands a URL to the system's default handler.
  virtual Status open_with_system(const std::string& url) = 0;
  // Opens a dialog without owner window; `answered` gets true for the first
  // button and runs on a thread of its own once the dialog is closed.
  virtual void show_message_dialog(MessageDialog dialog, std::function<void(bool)> answered) = 0;
};

// What the composition root decides for the platform's engine.
struct BackendOptions {
  // Where the engine keeps its profile (cookies, the site's login, web
  // storage); none: the engine's own default.
  std::optional<NativePath> engine_data_folder;
};

// First thing in the process, before anything makes a window (the
// single-instance listener's included): what the system fixes for a process
// when its first window is made. On Windows: per-monitor DPI awareness.
void prepare_platform_process();

// The backend of the platform this program was built for, or why it cannot run.
std::expected<std::unique_ptr<Backend>, std::string> make_platform_backend(const BackendOptions& options = {});

}  // namespace veskor::webshell
