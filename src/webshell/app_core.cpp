#include "webshell/app_core.h"

#include <algorithm>

namespace veskor::webshell {
namespace {

std::size_t worker_count() {
  unsigned cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores, 2, 8);
}

}  // namespace

AppCore::AppCore(AppConfig config, std::unique_ptr<Backend> backend, std::vector<std::string> args)
    : config_(std::move(config)), backend_(std::move(backend)), args_(std::move(args)), runtime_(worker_count()) {
  backend_->set_app_config(&config_);
  backend_->set_listener(this);
}

AppCore::~AppCore() { backend_->set_listener(nullptr); }

void AppCore::on_window_event(const std::string& label, WindowEvent event) {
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

std::string unknown_command_error(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

}  // namespace veskor::webshell
