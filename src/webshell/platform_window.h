// One window of a backend, and how it reports to the shell. The shell keeps
// each window under its label; a window object knows nothing of labels.
#pragma once

#include <expected>
#include <string>

#include "webshell/invoke.h"
#include "webshell/window.h"
#include "webshell/window_placement.h"

namespace veskor::webshell {

using Status = std::expected<void, std::string>;

enum class WindowEvent { CloseRequested, Destroyed, Moved, Resized, Focused };

// Given by the shell to each window it has a backend make; main thread only.
// It outlives the window object, so a window may report up to the moment it
// is deleted. Events may come while the window is still being made (before
// the shell can find it by its label).
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // Destroyed comes once, when the native window is gone, and last: the
  // shell takes the window out of its table at once and deletes the object
  // later from a task of its main queue, never inside the backend's call.
  virtual void on_event(WindowEvent event) = 0;
  // A bridge call from the top-level document; the backend has made sure
  // `caller.url` is the address of the document that sent it. The shell
  // fills in `caller.window_label`.
  virtual void on_invoke(Invoke invoke) = 0;
};

// What differs per engine; every method runs on the main thread. An engine
// whose view comes later (asynchronously) keeps what is asked before it
// exists (the address to show, the geometry) and applies it then.
class PlatformWindow {
 public:
  virtual ~PlatformWindow() = default;

  virtual Status navigate(const std::string& url) = 0;
  // The address the view shows (or is about to show when it has none yet).
  virtual std::expected<std::string, std::string> current_url() = 0;
  // The normal (restored) rectangle, whatever the window's state; the
  // maximized flag tells whether the window is, or returns to, maximized.
  virtual std::expected<WindowGeometry, std::string> geometry() = 0;
  virtual Status set_geometry(const WindowGeometry& geometry) = 0;
  // The monitors' work areas, the frame and the minimum size, as they are now.
  virtual std::expected<PlacementBounds, std::string> placement_bounds() = 0;
  virtual Status set_min_inner_size(LogicalSize size) = 0;
  virtual Status show() = 0;
  virtual Status unminimize() = 0;
  virtual Status focus() = 0;
  // As if a person closed the window: CloseRequested and Destroyed follow,
  // possibly later, from the event loop.
  virtual Status close() = 0;
};

}  // namespace veskor::webshell
