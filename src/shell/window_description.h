// The settings every window of the program is built with; main and extra
// windows differ only in label, first URL and width.
#pragma once

#include <string>

#include "webshell/window.h"

namespace veskor::shell {

inline constexpr double main_window_width = 1280;
inline constexpr double extra_window_width = 1100;
inline constexpr webshell::LogicalSize main_window_min_size{900, 600};

// Packaged page paths ("index.html") are resolved against the local origin;
// absolute URLs stay as they are.
std::string resolve_first_url(const std::string& first_url);

webshell::WindowDescription describe_window(std::string label, const std::string& first_url, double width,
                                            std::string user_agent, webshell::NavigationHandler on_navigation,
                                            webshell::NewWindowHandler on_new_window);

}  // namespace veskor::shell
