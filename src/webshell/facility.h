// A facility extends the shell (single instance, deep links, window state,
// opener, updater glue, message dialog). Facilities initialise in the order
// they were registered, when the application is built.
#pragma once

#include <string>
#include <string_view>

#include "webshell/backend.h"

namespace veskor::webshell {

class AppHandle;

class Facility {
 public:
  virtual ~Facility() = default;
  virtual std::string_view name() const = 0;
  // Runs while the application is built, before the event loop exists.
  virtual Status init(const AppHandle& app) = 0;
  // Main thread: a window has just been created.
  virtual void on_window_created(const AppHandle&, const std::string& /*label*/) {}
  // Main thread: every window event, before the program's handler sees it.
  virtual void on_window_event(const AppHandle&, const std::string& /*label*/, WindowEvent) {}
  // Once, when the event loop has ended or before an installer takes over;
  // only after init succeeded.
  virtual void on_exit(const AppHandle&) {}
};

}  // namespace veskor::webshell
