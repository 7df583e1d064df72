// What the program does with window events: the main window's end is the
// program's end.
#pragma once

#include <string>

#include "webshell/app_handle.h"

namespace veskor::shell {

void on_window_event(const webshell::AppHandle& app, const std::string& label, webshell::WindowEvent event);

}  // namespace veskor::shell
