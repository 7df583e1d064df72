// Composes the application: facilities in order, managed state, the command
// handler, the window-event handler and the setup step.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "webshell/app_handle.h"
#include "webshell/backend.h"
#include "webshell/facility.h"

namespace veskor::webshell {

class AppCore;

using SetupStep = std::function<Status(const AppHandle&)>;
using WindowEventHandler = std::function<void(const AppHandle&, const std::string& label, WindowEvent)>;

class App {
 public:
  explicit App(std::shared_ptr<AppCore> core, SetupStep setup);
  AppHandle handle() const;
  // Runs the event loop: the setup step first, then every event until exit.
  // Gives the loop's exit code, or the setup step's error (the loop has then
  // ended).
  std::expected<int, std::string> run();

 private:
  std::shared_ptr<AppCore> core_;
  SetupStep setup_;
};

class Builder {
 public:
  Builder& facility(std::unique_ptr<Facility> facility);
  template <class T>
  Builder& manage(std::shared_ptr<T> value) {
    state_.emplace_back(state_key<T>(), std::shared_ptr<void>(std::move(value)));
    return *this;
  }
  Builder& command_handler(CommandHandler handler);
  Builder& window_event_handler(WindowEventHandler handler);
  Builder& setup(SetupStep step);

  // Initialises the facilities in registration order; the first error stops.
  std::expected<App, std::string> build(AppConfig config, std::unique_ptr<Backend> backend,
                                        std::vector<std::string> args);

 private:
  std::vector<std::unique_ptr<Facility>> facilities_;
  std::vector<std::pair<StateKey, std::shared_ptr<void>>> state_;
  CommandHandler command_handler_;
  WindowEventHandler window_event_handler_;
  SetupStep setup_;
};

}  // namespace veskor::webshell
