#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/engine_data_folder.h"
#include "app/start.h"
#include "app/update_worker.h"
#include "base/environment.h"
#include "shell/app_context.h"
#include "shell/single_instance_names.h"
#include "webshell/backend.h"

namespace veskor::app {
namespace {

std::optional<NativePath> window_state_file(const std::string& identifier) {
  auto folder = user_config_folder();
  if (!folder) return std::nullopt;
  return join_path(join_path(*folder, native_path(identifier)), native_path(".window-state.json"));
}

// exit() is unsafe only when two threads call it at once: only the main
// thread ends the process this way (the installer hand-off uses _Exit).
[[noreturn]] void end_process(int code) {
  std::exit(code);  // NOLINT(concurrency-mt-unsafe): the main thread's alone
}

}  // namespace

void run() {
  // Before the single-instance listener or the backend makes a window.
  webshell::prepare_platform_process();
  // The context is a few strings and a small grant: assembling it needs no
  // stack of its own.
  const shell::AppContext context = shell::AppContext::from_build_config();

  SystemServices services;
  // The engine's profile goes beside the program's other per-user data: the
  // engine's default, beside the exe, is inside the installation folder,
  // which every update replaces (the person would be signed out each time).
  webshell::BackendOptions backend_options{engine_data_folder(user_local_data_folder(), context.identifier())};
  services.make_backend = [backend_options] { return webshell::make_platform_backend(backend_options); };
  services.key_storage = identity::make_system_key_storage(context.identifier());
  services.single_instance =
      shell::make_system_single_instance_transport(shell::single_instance_names(context.identifier()));
  services.window_state_file = window_state_file(context.identifier());
  services.args = program_args();
  services.environment = [](std::string_view name) { return env_var(name); };
  services.end_process = end_process;
  services.start_update_worker = start_update_worker;

  RunOutcome outcome = start(context, std::move(services));
  // Nothing is left to tell when stderr cannot be written.
  if (!outcome.message.empty()) (void)std::fprintf(stderr, "%s\n", outcome.message.c_str());
  end_process(outcome.status);
}

}  // namespace veskor::app
