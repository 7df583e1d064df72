/*
 * Stands in for a real window system: what the shell asks for is written to a shared record, and
 * tests play the engine through the methods at the end. Creating a window stores an entry under
 * its label, with a pointer to the shell's event sink; a null pointer marks the window as gone
 * while its entry stays readable. The record's mutex guards the entries and is released before a
 * handler or event sink is called, so that these can use the record again. The event loop has its
 * own mutex and only waits for a wake or an exit.
 */
#include "headless_backend.h"

#include "base/url.h"

namespace veskor::testing {
namespace {

// One window: every request lands in its entry of the record.
class HeadlessPlatformWindow final : public webshell::PlatformWindow {
 public:
  HeadlessPlatformWindow(std::shared_ptr<HeadlessBackend::Record> record, std::string label,
                         webshell::WindowEvents& events)
      : record_(std::move(record)), label_(std::move(label)), events_(events) {}

  // A newer window may have taken over the label and its entry, so the event pointer is cleared
  // only if it is still this window's own.
  ~HeadlessPlatformWindow() override {
    std::lock_guard lock(record_->mutex);
    auto found = record_->windows.find(label_);
    if (found != record_->windows.end() && found->second.events == &events_) found->second.events = nullptr;
    record_->deleted.push_back(label_);
    record_->changed.notify_all();
  }

  webshell::Status navigate(const std::string& url) override {
    // Sets the address at once without asking the navigation handler; start_navigation is the way
    // that asks.
    return update("navigate " + url, [&](HeadlessWindow& window) { window.url = url; });
  }
  std::expected<std::string, std::string> current_url() override {
    std::lock_guard lock(record_->mutex);
    return entry().url;
  }
  std::expected<webshell::WindowGeometry, std::string> geometry() override {
    std::lock_guard lock(record_->mutex);
    return entry().geometry;
  }
  webshell::Status set_geometry(const webshell::WindowGeometry& geometry) override {
    // With an empty text the change is stored and waiters are woken, but nothing is added to the
    // window's calls.
    return update({}, [&](HeadlessWindow& window) { window.geometry = geometry; });
  }
  std::expected<webshell::PlacementBounds, std::string> placement_bounds() override {
    std::lock_guard lock(record_->mutex);
    return record_->placement;
  }
  webshell::Status set_min_inner_size(webshell::LogicalSize size) override {
    // Fractions are cut off in the text only: 900.5 by 600 is listed as "min 900x600", while the
    // description keeps the exact size.
    std::string call =
        "min " + std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height));
    return update(call, [&](HeadlessWindow& window) { window.description.min_inner_size = size; });
  }
  webshell::Status show() override { return update("show"); }
  webshell::Status unminimize() override { return update("unminimize"); }
  webshell::Status focus() override { return update("focus"); }
  webshell::Status close() override {
    (void)update("close");
    // As a person closing it: asked first, then gone.
    events_.on_event(webshell::WindowEvent::CloseRequested);
    {
      std::lock_guard lock(record_->mutex);
      // Cleared before Destroyed is sent, so whoever handles that event already finds the window
      // gone.
      entry().events = nullptr;
      record_->changed.notify_all();
    }
    // No member is used after this call.
    events_.on_event(webshell::WindowEvent::Destroyed);
    return {};
  }

 private:
  // The entry exists while the object does: the shell made the window under
  // this label and the record never forgets a window.
  HeadlessWindow& entry() { return record_->windows.at(label_); }

  // The text and the change are made under one lock, so a waiting test sees both or neither.
  // Waiters are notified even when nothing differs.
  webshell::Status update(std::string call, const std::function<void(HeadlessWindow&)>& change = {}) {
    std::lock_guard lock(record_->mutex);
    HeadlessWindow& window = entry();
    if (!call.empty()) window.calls.push_back(std::move(call));
    if (change) change(window);
    record_->changed.notify_all();
    return {};
  }

  std::shared_ptr<HeadlessBackend::Record> record_;
  std::string label_;
  webshell::WindowEvents& events_;
};

}  // namespace

void HeadlessBackend::attach(const webshell::AppConfig&, std::shared_ptr<webshell::MainQueue> main_queue) {
  main_queue_ = std::move(main_queue);
}

bool HeadlessBackend::wake() {
  {
    std::lock_guard lock(loop_mutex_);
    // Set under the lock, so a wake that comes before run() starts waiting is not lost. Several
    // wakes before the next pass lead to a single drain.
    woken_ = true;
  }
  loop_changed_.notify_one();
  return true;
}

// Works on the calling thread until an exit code is set. The queue is drained without the loop
// mutex, so a task may itself call wake() or exit().
int HeadlessBackend::run() {
  for (;;) {
    {
      std::unique_lock lock(loop_mutex_);
      loop_changed_.wait(lock, [this] { return exit_code_.has_value() || woken_; });
      // An exit goes before a pending wake: the loop returns without another drain, and at once if
      // the code was set before run().
      if (exit_code_) return *exit_code_;
      // Reset before draining, so that a wake during the drain causes one more pass instead of
      // being wiped out.
      woken_ = false;
    }
    main_queue_->drain();
  }
}

void HeadlessBackend::exit(int code) {
  {
    std::lock_guard lock(loop_mutex_);
    exit_code_ = code;
  }
  loop_changed_.notify_all();
}

std::expected<std::unique_ptr<webshell::PlatformWindow>, std::string> HeadlessBackend::create_window(
    webshell::WindowDescription description, webshell::WindowEvents& events) {
  std::lock_guard lock(record_->mutex);
  // Fails before anything is recorded, so a refused window leaves neither an entry nor a label in
  // created.
  if (record_->fail_create) return std::unexpected(std::string("window creation failed"));
  HeadlessWindow window;
  window.url = description.url;
  window.geometry.width = static_cast<std::uint32_t>(description.inner_size.width);
  window.geometry.height = static_cast<std::uint32_t>(description.inner_size.height);
  window.events = &events;
  // Copied first, because the description is moved into the entry on the next line.
  std::string label = description.label;
  window.description = std::move(description);
  // A label used again replaces the older entry together with its calls, whereas created keeps
  // both uses.
  record_->windows.insert_or_assign(label, std::move(window));
  record_->created.push_back(label);
  record_->changed.notify_all();
  return std::make_unique<HeadlessPlatformWindow>(record_, std::move(label), events);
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
  // The callback is only stored; the dialog stays unanswered until a test takes it from the record
  // and calls it.
  record_->dialogs.push_back({std::move(dialog), std::move(answered)});
  record_->changed.notify_all();
}

// Plays a page that starts to load an address. False means no live window, an address that does
// not parse, or a handler that refused; in all three cases the recorded address stays as it was.
bool HeadlessBackend::start_navigation(const std::string& label, const std::string& url) {
  webshell::NavigationHandler handler;
  {
    std::lock_guard lock(record_->mutex);
    auto found = record_->windows.find(label);
    if (found == record_->windows.end() || !found->second.events) return false;
    // Copied out so that it can be called after the lock is released.
    handler = found->second.description.on_navigation;
  }
  auto parsed = parse_url(url);
  // A window without a handler lets any address that parses through.
  bool proceed = parsed && (!handler || handler(*parsed));
  if (proceed) {
    std::lock_guard lock(record_->mutex);
    // Stores the normalized form, which can differ from the text passed in.
    record_->windows.at(label).url = parsed->href();
  }
  return proceed;
}

void HeadlessBackend::request_new_window(const std::string& label, const std::string& url, bool by_user) {
  webshell::NewWindowHandler handler;
  {
    std::lock_guard lock(record_->mutex);
    auto found = record_->windows.find(label);
    if (found == record_->windows.end() || !found->second.events) return;
    handler = found->second.description.on_new_window;
  }
  // An empty address stands for a window opened without one and reaches the handler as
  // about:blank.
  auto parsed = parse_url(url.empty() ? "about:blank" : url);
  if (parsed && handler) handler(*parsed, by_user);
}

// Hands the call to the window named in the caller. True says only that it was delivered; the
// outcome comes through the invoke's own respond.
bool HeadlessBackend::send_invoke(webshell::Invoke invoke) {
  webshell::WindowEvents* events = nullptr;
  {
    std::lock_guard lock(record_->mutex);
    auto found = record_->windows.find(invoke.caller.window_label);
    if (found != record_->windows.end()) events = found->second.events;
  }
  if (!events) return false;
  events->on_invoke(std::move(invoke));
  return true;
}

void HeadlessBackend::destroy_window(const std::string& label) {
  webshell::WindowEvents* events = nullptr;
  {
    std::lock_guard lock(record_->mutex);
    auto found = record_->windows.find(label);
    if (found == record_->windows.end() || !found->second.events) return;
    // Taken and cleared in one step under the lock, so a second call for the same window returns
    // early and Destroyed is not sent twice.
    events = std::exchange(found->second.events, nullptr);
    record_->changed.notify_all();
  }
  events->on_event(webshell::WindowEvent::Destroyed);
}

}  // namespace veskor::testing
