// The shared, reference-counted handle to the running application. Cheap to
// copy and safe to use from any thread: window operations asked from another
// thread are carried to the main thread and waited for.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "webshell/app_config.h"
#include "webshell/backend.h"

namespace veskor::webshell {

class AppCore;
class AsyncRuntime;
class Facility;

using EventListener = std::function<void(const std::string& payload)>;

// Identifies a managed-state type without run-time type information.
using StateKey = const void*;
template <class T>
StateKey state_key() {
  static const char key = 0;
  return &key;
}

class WeakAppHandle;

class AppHandle {
 public:
  explicit AppHandle(std::shared_ptr<AppCore> core);

  const AppConfig& config() const;
  // The program's own command line, its path first.
  const std::vector<std::string>& args() const;

  // Windows, found by label; every operation reports its own error.
  bool has_window(std::string_view label) const;
  Status create_window(WindowDescription description) const;
  Status set_min_inner_size(std::string_view label, LogicalSize size) const;
  Status show(std::string_view label) const;
  Status unminimize(std::string_view label) const;
  Status set_focus(std::string_view label) const;
  // As if a person closed it: the close request and the destruction follow.
  Status close(std::string_view label) const;
  Status navigate(std::string_view label, const std::string& url) const;
  std::expected<std::string, std::string> current_url(std::string_view label) const;
  std::expected<WindowGeometry, std::string> geometry(std::string_view label) const;
  Status set_geometry(std::string_view label, const WindowGeometry& geometry) const;
  std::expected<PlacementBounds, std::string> placement_bounds(std::string_view label) const;
  std::vector<std::string> window_labels() const;
  std::expected<std::string, std::string> engine_version() const;

  // The backend gets the address as opener_address() makes it.
  Status open_with_system(const std::string& url) const;
  void show_message_dialog(MessageDialog dialog, std::function<void(bool)> answered) const;

  // Managed state, registered with the builder; null when no value of T is.
  template <class T>
  T* state() const {
    return static_cast<T*>(find_state(state_key<T>()));
  }

  Facility* facility(std::string_view name) const;
  // In the order they were registered and initialised.
  std::vector<std::string> facility_names() const;

  std::uint64_t listen(std::string name, EventListener listener) const;
  void unlisten(std::uint64_t id) const;
  // Listeners run on the emitting thread, in the order they were added.
  void emit(std::string_view name, const std::string& payload) const;

  // Queues `task` for the main thread and returns at once.
  void post_to_main(std::function<void()> task) const;
  void spawn(std::function<void()> task) const;
  AsyncRuntime& runtime() const;

  // False when the event loop can no longer take the request.
  bool request_exit(int code) const;
  // The clean-up the shell does before the process ends: the exit work of
  // each facility that has initialised; runs once however often it is asked for.
  void cleanup_before_exit() const;

 private:
  friend class WeakAppHandle;
  void* find_state(StateKey key) const;

  std::shared_ptr<AppCore> core_;
};

// For what the application itself keeps (a window's handlers, event
// listeners, a facility's callbacks): a handle there would be a cycle, and
// the application would never be freed.
class WeakAppHandle {
 public:
  explicit WeakAppHandle(const AppHandle& app) : core_(app.core_) {}

  // Nothing once the application is gone.
  std::optional<AppHandle> lock() const {
    auto core = core_.lock();
    if (!core) return std::nullopt;
    return AppHandle(std::move(core));
  }

 private:
  std::weak_ptr<AppCore> core_;
};

}  // namespace veskor::webshell
