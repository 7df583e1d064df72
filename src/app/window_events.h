// What the program does with window events: the main window's end is the
// program's end.
#pragma once

#include <functional>
#include <string>

#include "webshell/app_handle.h"

namespace veskor::app {

// `end_process` ends the process when the event loop can no longer take the
// exit request.
void on_window_event(const webshell::AppHandle& app, const std::string& label, webshell::WindowEvent event,
                     const std::function<void(int)>& end_process);

}  // namespace veskor::app
