#include "app/window_events.h"

namespace veskor::app {

void on_window_event(const webshell::AppHandle& app, const std::string& label, webshell::WindowEvent event,
                     const std::function<void(int)>& end_process) {
  if (event != webshell::WindowEvent::Destroyed || label != "main") return;
  // Extra windows do not keep the program alive.
  if (!app.request_exit(0)) {
    app.cleanup_before_exit();
    end_process(0);
  }
}

}  // namespace veskor::app
