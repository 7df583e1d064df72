/*
 * Collects the parts of an application, wires them into one AppCore and runs it. The setters only
 * store; build moves everything into the core and then initialises the facilities, so a builder
 * serves for one build. App::run goes through the setup step, the backend's loop and the exit
 * work, in that order.
 */
#include "webshell/builder.h"

#include "webshell/app_core.h"

namespace veskor::webshell {

Builder& Builder::facility(std::unique_ptr<Facility> facility) {
  facilities_.push_back(std::move(facility));
  return *this;
}

Builder& Builder::command_handler(CommandHandler handler) {
  command_handler_ = std::move(handler);
  return *this;
}

Builder& Builder::window_event_handler(WindowEventHandler handler) {
  window_event_handler_ = std::move(handler);
  return *this;
}

Builder& Builder::setup(SetupStep step) {
  setup_ = std::move(step);
  return *this;
}

std::expected<App, std::string> Builder::build(AppConfig config, std::unique_ptr<Backend> backend,
                                               std::vector<std::string> args) {
  auto core = std::make_shared<AppCore>(std::move(config), std::move(backend), std::move(args));
  // State, handlers and the full facility list are in place before the first init, which may look
  // any of them up through the handle.
  for (auto& [type, value] : state_) core->state_.emplace(type, std::move(value));
  core->command_handler_ = std::move(command_handler_);
  core->window_event_handler_ = std::move(window_event_handler_);
  core->facilities_ = std::move(facilities_);
  AppHandle app = core->handle();
  for (auto& facility : core->facilities_) {
    if (auto ready = facility->init(app); !ready) {
      return std::unexpected(std::string(facility->name()) + ": " + ready.error());
    }
    // Counted only after success, so cleanup_before_exit leaves out the facility that failed and
    // those after it.
    ++core->facilities_initialised_;
  }
  return App(std::move(core), std::move(setup_));
}

App::App(std::shared_ptr<AppCore> core, SetupStep setup) : core_(std::move(core)), setup_(std::move(setup)) {}

AppHandle App::handle() const { return core_->handle(); }

std::expected<int, std::string> App::run() {
  core_->loop_running_ = true;
  // Before the loop takes any task: whatever was posted meanwhile finds the
  // setup done. A failed setup step ends the loop before it starts.
  std::optional<std::string> setup_error;
  if (setup_) {
    if (auto done = setup_(core_->handle()); !done) setup_error = done.error();
  }
  // The 101 never reaches the caller, because a setup error is returned in its place below.
  int code = setup_error ? 101 : core_->backend_->run();
  // Closing comes before the exit work, so each on_exit that runs from here finds a queue that
  // refuses tasks and has none left waiting.
  core_->main_queue_->close();
  core_->loop_running_ = false;
  core_->handle().cleanup_before_exit();
  if (setup_error) return std::unexpected(*setup_error);
  return code;
}

}  // namespace veskor::webshell
