#include "headless_backend.h"

#include "base/url.h"

namespace veskor::testing {
namespace {

std::unexpected<std::string> no_window(std::string_view label) {
  return std::unexpected("no window labelled '" + std::string(label) + "'");
}

}  // namespace

bool HeadlessBackend::post(std::function<void()> task) {
  {
    std::lock_guard lock(queue_mutex_);
    if (closed_) return false;
    queue_.push_back(std::move(task));
  }
  queue_changed_.notify_one();
  return true;
}

int HeadlessBackend::run(std::function<void()> on_started) {
  running_ = true;
  on_started();
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(queue_mutex_);
      queue_changed_.wait(lock, [this] { return exit_code_.has_value() || !queue_.empty(); });
      if (exit_code_) break;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
  std::lock_guard lock(queue_mutex_);
  closed_ = true;
  queue_.clear();
  running_ = false;
  return *exit_code_;
}

void HeadlessBackend::exit(int code) {
  {
    std::lock_guard lock(queue_mutex_);
    exit_code_ = code;
  }
  queue_changed_.notify_all();
}

webshell::Status HeadlessBackend::create_window(webshell::WindowDescription description) {
  std::lock_guard lock(record_->mutex);
  if (record_->fail_create) return std::unexpected(std::string("window creation failed"));
  HeadlessWindow window;
  window.url = description.url;
  window.geometry.width = static_cast<std::uint32_t>(description.inner_size.width);
  window.geometry.height = static_cast<std::uint32_t>(description.inner_size.height);
  std::string label = description.label;
  window.description = std::move(description);
  record_->windows.insert_or_assign(label, std::move(window));
  record_->created.push_back(label);
  record_->changed.notify_all();
  return {};
}

bool HeadlessBackend::has_window(std::string_view label) {
  std::lock_guard lock(record_->mutex);
  return record_->windows.contains(label);
}

#define VESKOR_RECORD_CALL(label, text)                  \
  std::lock_guard lock(record_->mutex);                  \
  auto found = record_->windows.find(label);             \
  if (found == record_->windows.end()) return no_window(label); \
  found->second.calls.push_back(text);                   \
  record_->changed.notify_all()

webshell::Status HeadlessBackend::set_min_inner_size(std::string_view label, webshell::LogicalSize size) {
  VESKOR_RECORD_CALL(label, "min " + std::to_string(static_cast<int>(size.width)) + "x" +
                                std::to_string(static_cast<int>(size.height)));
  found->second.description.min_inner_size = size;
  return {};
}
webshell::Status HeadlessBackend::show(std::string_view label) {
  VESKOR_RECORD_CALL(label, "show");
  return {};
}
webshell::Status HeadlessBackend::unminimize(std::string_view label) {
  VESKOR_RECORD_CALL(label, "unminimize");
  return {};
}
webshell::Status HeadlessBackend::set_focus(std::string_view label) {
  VESKOR_RECORD_CALL(label, "focus");
  return {};
}
webshell::Status HeadlessBackend::navigate(std::string_view label, const std::string& url) {
  VESKOR_RECORD_CALL(label, "navigate " + url);
  found->second.url = url;
  return {};
}
#undef VESKOR_RECORD_CALL

std::expected<std::string, std::string> HeadlessBackend::current_url(std::string_view label) {
  std::lock_guard lock(record_->mutex);
  auto found = record_->windows.find(label);
  if (found == record_->windows.end()) return no_window(label);
  return found->second.url;
}

std::expected<webshell::WindowGeometry, std::string> HeadlessBackend::geometry(std::string_view label) {
  std::lock_guard lock(record_->mutex);
  auto found = record_->windows.find(label);
  if (found == record_->windows.end()) return no_window(label);
  return found->second.geometry;
}

webshell::Status HeadlessBackend::set_geometry(std::string_view label, const webshell::WindowGeometry& geometry) {
  std::lock_guard lock(record_->mutex);
  auto found = record_->windows.find(label);
  if (found == record_->windows.end()) return no_window(label);
  found->second.geometry = geometry;
  return {};
}

std::vector<std::string> HeadlessBackend::window_labels() {
  std::lock_guard lock(record_->mutex);
  std::vector<std::string> labels;
  for (const auto& [label, window] : record_->windows) labels.push_back(label);
  return labels;
}

std::expected<std::string, std::string> HeadlessBackend::engine_version() {
  std::lock_guard lock(record_->mutex);
  if (record_->engine_missing) return std::unexpected(std::string("no engine"));
  return record_->engine_version;
}

webshell::Status HeadlessBackend::open_with_system(const std::string& url) {
  std::lock_guard lock(record_->mutex);
  record_->opened.push_back(url);
  record_->changed.notify_all();
  return {};
}

void HeadlessBackend::show_message_dialog(webshell::MessageDialog dialog, std::function<void(bool)> answered) {
  std::lock_guard lock(record_->mutex);
  record_->dialogs.push_back({std::move(dialog), std::move(answered)});
  record_->changed.notify_all();
}

bool HeadlessBackend::start_navigation(const std::string& label, const std::string& url) {
  webshell::NavigationHandler handler;
  {
    std::lock_guard lock(record_->mutex);
    auto found = record_->windows.find(label);
    if (found == record_->windows.end()) return false;
    handler = found->second.description.on_navigation;
  }
  auto parsed = parse_url(url);
  bool proceed = parsed && (!handler || handler(*parsed));
  if (proceed) {
    std::lock_guard lock(record_->mutex);
    record_->windows.at(label).url = parsed->href();
  }
  return proceed;
}

void HeadlessBackend::request_new_window(const std::string& label, const std::string& url) {
  webshell::NewWindowHandler handler;
  {
    std::lock_guard lock(record_->mutex);
    auto found = record_->windows.find(label);
    if (found == record_->windows.end()) return;
    handler = found->second.description.on_new_window;
  }
  auto parsed = parse_url(url.empty() ? "about:blank" : url);
  if (parsed && handler) handler(*parsed);
}

void HeadlessBackend::send_invoke(webshell::Invoke invoke) {
  if (listener_) listener_->on_invoke(std::move(invoke));
}

void HeadlessBackend::destroy_window(const std::string& label) {
  {
    std::lock_guard lock(record_->mutex);
    if (record_->windows.erase(label) == 0) return;
    record_->changed.notify_all();
  }
  if (listener_) listener_->on_window_event(label, webshell::WindowEvent::Destroyed);
}

}  // namespace veskor::testing
