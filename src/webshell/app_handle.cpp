/*
 * Forwards calls on the handle to the AppCore that its copies share. Window calls go through the
 * core's with_window or call_on_main and give back a result, while dialogs, posted tasks and exit
 * requests are queued without waiting for them to run. Event listeners sit in a list behind one
 * mutex. Facilities and managed state are looked up without a lock: Builder::build fills both
 * before it makes the first handle.
 */
#include "webshell/app_handle.h"

#include <algorithm>

#include "webshell/app_core.h"
#include "webshell/opener_address.h"

namespace veskor::webshell {

AppHandle::AppHandle(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}

const AppConfig& AppHandle::config() const { return core_->config_; }
const std::vector<std::string>& AppHandle::args() const { return core_->args_; }

bool AppHandle::has_window(std::string_view label) const {
  // An error from call_on_main also reads as false, so false means either no such window or no
  // answer from the main thread.
  return core_->call_on_main([&] { return std::expected<bool, std::string>(core_->windows_.contains(label)); })
      .value_or(false);
}

Status AppHandle::create_window(WindowDescription description) const {
  auto core = core_;
  // The task owns the core and the description. It is mutable because a const capture would be
  // copied, not moved, into create_window.
  return core->call_on_main(
      [core, description = std::move(description)]() mutable { return core->create_window(std::move(description)); });
}

Status AppHandle::set_min_inner_size(std::string_view label, LogicalSize size) const {
  // The lambda borrows `size` from this frame, which holds only because the call is waited for; a
  // task that was merely posted would need its own copy.
  return core_->with_window(label, [&](PlatformWindow& window) { return window.set_min_inner_size(size); });
}
Status AppHandle::show(std::string_view label) const {
  return core_->with_window(label, [](PlatformWindow& window) { return window.show(); });
}
Status AppHandle::unminimize(std::string_view label) const {
  return core_->with_window(label, [](PlatformWindow& window) { return window.unminimize(); });
}
Status AppHandle::set_focus(std::string_view label) const {
  return core_->with_window(label, [](PlatformWindow& window) { return window.focus(); });
}
Status AppHandle::close(std::string_view label) const {
  return core_->with_window(label, [](PlatformWindow& window) { return window.close(); });
}
Status AppHandle::navigate(std::string_view label, const std::string& url) const {
  return core_->with_window(label, [&](PlatformWindow& window) { return window.navigate(url); });
}
std::expected<std::string, std::string> AppHandle::current_url(std::string_view label) const {
  return core_->with_window(label, [](PlatformWindow& window) { return window.current_url(); });
}
std::expected<WindowGeometry, std::string> AppHandle::geometry(std::string_view label) const {
  return core_->with_window(label, [](PlatformWindow& window) { return window.geometry(); });
}
Status AppHandle::set_geometry(std::string_view label, const WindowGeometry& geometry) const {
  return core_->with_window(label, [&](PlatformWindow& window) { return window.set_geometry(geometry); });
}
std::expected<PlacementBounds, std::string> AppHandle::placement_bounds(std::string_view label) const {
  return core_->with_window(label, [](PlatformWindow& window) { return window.placement_bounds(); });
}
std::vector<std::string> AppHandle::window_labels() const {
  using Labels = std::expected<std::vector<std::string>, std::string>;
  // An error becomes an empty list, which callers cannot tell from an application without windows.
  return core_->call_on_main([&] { return Labels(core_->windows_.labels()); }).value_or(std::vector<std::string>{});
}
std::expected<std::string, std::string> AppHandle::engine_version() const {
  return core_->call_on_main([&] { return core_->backend_->engine_version(); });
}

Status AppHandle::open_with_system(const std::string& url) const {
  // Runs on the calling thread, which Backend allows for this method, so it needs no trip through
  // the main queue.
  return core_->backend_->open_with_system(opener_address(url));
}

// Returns before the dialog opens. Once the queue is closed the task is dropped, and `answered` is
// then not called.
void AppHandle::show_message_dialog(MessageDialog dialog, std::function<void(bool)> answered) const {
  auto core = core_;
  (void)core->main_queue_->post([core, dialog = std::move(dialog), answered = std::move(answered)]() mutable {
    core->backend_->show_message_dialog(std::move(dialog), std::move(answered));
  });
}

// The first facility with the name wins if two share it. The pointer is borrowed from the core, so
// keep a handle for as long as it is used.
Facility* AppHandle::facility(std::string_view name) const {
  for (auto& facility : core_->facilities_) {
    if (facility->name() == name) return facility.get();
  }
  return nullptr;
}

std::vector<std::string> AppHandle::facility_names() const {
  std::vector<std::string> names;
  for (auto& facility : core_->facilities_) names.emplace_back(facility->name());
  return names;
}

std::uint64_t AppHandle::listen(std::string name, EventListener listener) const {
  std::lock_guard lock(core_->listeners_mutex_);
  // The id is taken under the same lock as the append, so two threads cannot get the same one and
  // list order matches id order.
  std::uint64_t id = core_->next_listener_++;
  // Held by shared_ptr so that emit can keep a listener alive after its entry has been erased.
  core_->listeners_.push_back({id, {std::move(name), std::make_shared<EventListener>(std::move(listener))}});
  return id;
}

// An unknown id changes nothing. An emit that has already collected the listener may still call it
// after this returns.
void AppHandle::unlisten(std::uint64_t id) const {
  std::lock_guard lock(core_->listeners_mutex_);
  std::erase_if(core_->listeners_, [id](const auto& entry) { return entry.first == id; });
}

void AppHandle::emit(std::string_view name, const std::string& payload) const {
  std::vector<std::shared_ptr<EventListener>> matching;
  {
    std::lock_guard lock(core_->listeners_mutex_);
    // Takes a snapshot: a listener added by another listener during this emit first runs at the
    // next one.
    for (const auto& [id, entry] : core_->listeners_) {
      if (entry.first == name) matching.push_back(entry.second);
    }
  }
  // Outside the lock: a listener may listen or emit in turn.
  for (const auto& listener : matching) (*listener)(payload);
}

// The result is dropped: a task posted after the queue has closed disappears without notice.
void AppHandle::post_to_main(std::function<void()> task) const { (void)core_->main_queue_->post(std::move(task)); }
void AppHandle::spawn(std::function<void()> task) const { core_->runtime_.spawn(std::move(task)); }
AsyncRuntime& AppHandle::runtime() const { return core_->runtime_; }

bool AppHandle::request_exit(int code) const {
  // App::run sets the flag before the setup step, so a request made there is queued and takes
  // effect when the loop drains. Before run the answer is false.
  if (!core_->loop_running_) return false;
  auto core = core_;
  return core->main_queue_->post([core, code] { core->backend_->exit(code); });
}

void AppHandle::cleanup_before_exit() const {
  auto core = core_;
  // A second thread arriving here waits until the first has finished the exit work. An on_exit
  // must not call cleanup_before_exit itself, as call_once would then wait on itself.
  std::call_once(core->cleanup_once_, [core] {
    AppHandle app(core);
    std::size_t initialised = core->facilities_initialised_;
    // The count covers a prefix of the list: if the third of four facilities fails init, it is 2
    // and only indices 0 and 1 are visited.
    for (std::size_t i = 0; i < initialised; ++i) core->facilities_[i]->on_exit(app);
  });
}

void* AppHandle::find_state(StateKey key) const {
  auto found = core_->state_.find(key);
  // state<T>() can cast this back to T because Builder::manage stores the value under the same
  // state_key<T>().
  return found == core_->state_.end() ? nullptr : found->second.get();
}

}  // namespace veskor::webshell
