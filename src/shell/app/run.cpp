/*
 * Starts the program and stays in it until the process ends. The build-time context comes first,
 * because its identifier names the single-instance objects, the window-state file and the key
 * storage alike. Facilities, shared state and handlers are then collected on one builder, which is
 * turned into an app together with the platform backend. A failed backend, build or loop ends in
 * fail_start; otherwise the loop's code goes to std::exit, so run() does not return.
 */
#include "shell/app/run.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/environment.h"
#include "identity/commands.h"
#include "identity/key_storage.h"
#include "shell/app/setup.h"
#include "shell/app/window_events.h"
#include "shell/app_context.h"
#include "shell/deep_link_facility.h"
#include "shell/extra_window_counter.h"
#include "shell/open_deep_link.h"
#include "shell/single_instance.h"
#include "updates/ready.h"
#include "webshell/builder.h"
#include "webshell/system_facilities.h"
#include "webshell/window_state.h"

namespace veskor::shell {
namespace {

// Without a user config folder the facility is handed nullopt instead of a path.
std::optional<std::filesystem::path> window_state_file(const std::string& identifier) {
  auto folder = user_config_folder();
  if (!folder) return std::nullopt;
  return *folder / identifier / ".window-state.json";
}

// Must not return: run() dereferences its results right after the check that calls this.
[[noreturn]] void fail_start(const char* message, const std::string& detail) {
  std::fprintf(stderr, "%s%s\n", message, detail.c_str());
  std::exit(101);
}

}  // namespace

void run() {
  // The context is a few strings and a small grant: assembling it needs no
  // stack of its own.
  const AppContext context = AppContext::from_build_config();

  webshell::Builder builder;
  builder.facility(std::make_unique<SingleInstanceFacility>(
      make_system_single_instance_transport(single_instance_names(context.identifier())), on_second_launch,
      [](int code) { std::exit(code); }));
  // on_second_launch looks this facility up by its name "deep-link" to pass on the second copy's
  // arguments.
  builder.facility(std::make_unique<DeepLinkFacility>());
  builder.facility(std::make_unique<webshell::WindowStateFacility>(window_state_file(context.identifier())));
  builder.facility(std::make_unique<webshell::OpenerFacility>());
  builder.facility(std::make_unique<webshell::DialogFacility>());
  // Managed state is looked up by type, as create_extra_window does with its counter.
  builder.manage(std::make_shared<updates::Ready>());
  // The process-wide label counter of extra windows: view-1, view-2, ...
  builder.manage(std::make_shared<ExtraWindowCounter>());
  builder.command_handler(identity::make_command_handler(identity::make_system_key_storage(context.identifier()),
                                                         [](std::string_view name) { return env_var(name); }));
  builder.window_event_handler(on_window_event);
  builder.setup(setup);

  auto backend = webshell::make_platform_backend();
  if (!backend) fail_start("the VESKOR app could not start: ", backend.error());
  auto app = builder.build(context.app_config(), std::move(*backend), program_args());
  if (!app) fail_start("the VESKOR app could not start: ", app.error());

  auto code = app->run();
  if (!code) fail_start("Failed to setup app: ", code.error());
  std::exit(*code);
}

}  // namespace veskor::shell
