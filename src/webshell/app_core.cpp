#include "webshell/app_core.h"

#include <algorithm>

namespace veskor::webshell {
namespace {

std::size_t worker_count() {
  unsigned cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores, 2, 8);
}

// How one window reports: it names itself with the label the shell gave it.
class LabelledWindowEvents final : public WindowEvents {
 public:
  LabelledWindowEvents(AppCore& core, std::string label) : core_(core), label_(std::move(label)) {}

  void on_event(WindowEvent event) override { core_.on_window_event(label_, event, *this); }
  void on_invoke(Invoke invoke) override {
    invoke.caller.window_label = label_;
    core_.on_invoke(std::move(invoke));
  }

 private:
  AppCore& core_;
  std::string label_;
};

}  // namespace

AppCore::AppCore(AppConfig config, std::unique_ptr<Backend> backend, std::vector<std::string> args)
    : config_(std::move(config)),
      backend_(std::move(backend)),
      main_queue_(std::make_shared<MainQueue>([backend = backend_.get()] { return backend->wake(); })),
      args_(std::move(args)),
      runtime_(worker_count()) {
  backend_->attach(config_, main_queue_);
}

AppCore::~AppCore() {
  // The backend may hold the queue longer than it lives.
  main_queue_->close();
}

Status AppCore::create_window(WindowDescription description) {
  std::string label = description.label;
  // Checked before the backend makes anything: a second window under the
  // same label would only be thrown away.
  if (windows_.contains(label)) return std::unexpected(duplicate_window_error(label));
  auto events = std::make_unique<LabelledWindowEvents>(*this, label);
  auto window = backend_->create_window(std::move(description), *events);
  if (!window) return std::unexpected(window.error());
  if (auto added = windows_.add(label, {std::move(events), std::move(*window)}); !added) return added;
  AppHandle app = handle();
  for (auto& facility : facilities_) facility->on_window_created(app, label);
  return {};
}

void AppCore::on_window_event(const std::string& label, WindowEvent event, const WindowEvents& from) {
  if (event == WindowEvent::Destroyed && windows_.retire(label, from)) {
    // Deleted from a task of its own: the backend reported this from inside
    // the window's own callback. A loop that has ended keeps it to the end.
    (void)main_queue_->post([weak = weak_from_this()] {
      if (auto core = weak.lock()) core->windows_.free_retired();
    });
  }
  AppHandle app = handle();
  for (auto& facility : facilities_) facility->on_window_event(app, label, event);
  if (window_event_handler_) window_event_handler_(app, label, event);
}

void AppCore::on_invoke(Invoke invoke) {
  if (!config_.permission_check || !config_.permission_check(invoke.command, invoke.caller)) {
    invoke.respond(std::unexpected(refused_command_error(invoke.command)));
    return;
  }
  if (command_handler_ && command_handler_(handle(), invoke)) return;
  invoke.respond(std::unexpected(unknown_command_error(invoke.command)));
}

std::string refused_command_error(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by the application's permissions";
}

std::string unknown_command_error(std::string_view command) { return "Command " + std::string(command) + " not found"; }

}  // namespace veskor::webshell
