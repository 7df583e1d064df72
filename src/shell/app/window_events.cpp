#include "shell/app/window_events.h"

#include <cstdlib>

namespace veskor::shell {

void on_window_event(const webshell::AppHandle& app, const std::string& label, webshell::WindowEvent event) {
  if (event != webshell::WindowEvent::Destroyed || label != "main") return;
  // Extra windows do not keep the program alive.
  if (!app.request_exit(0)) {
    app.cleanup_before_exit();
    std::exit(0);
  }
}

}  // namespace veskor::shell
