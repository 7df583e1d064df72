// What a window and its webview are made of, as the shell's callers give it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace veskor {
class Url;
}

namespace veskor::webshell {

// Asked before a top-level navigation starts; true lets it proceed.
using NavigationHandler = std::function<bool(const Url&)>;
// Asked when a page requests a new window; the engine never opens one itself.
// `by_user`: the engine reports the request as started by a person (a click
// or a key), not by script on its own.
using NewWindowHandler = std::function<void(const Url&, bool by_user)>;

struct LogicalSize {
  double width = 0;
  double height = 0;
};

struct WindowDescription {
  std::string label;
  std::string url;  // absolute; packaged pages are resolved against the local origin
  std::string title;
  LogicalSize inner_size{800, 600};
  LogicalSize min_inner_size{0, 0};
  bool centered = false;
  // Excluded from screenshots and screen sharing where the system can.
  bool content_protected = false;
  std::string user_agent;
  // Runs at the start of every top-level document, never in frames.
  std::string init_script;
  NavigationHandler on_navigation;
  NewWindowHandler on_new_window;
};

// Physical pixels, as the window-state file keeps them.
struct WindowGeometry {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t prev_x = 0;
  std::int32_t prev_y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
};

}  // namespace veskor::webshell
