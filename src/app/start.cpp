/*
 * Takes the program from its first check for another copy to the end of its event loop. The
 * single-instance claim comes first and decides whether anything else is built. A first copy then
 * registers its facilities, shared state and handlers with a builder, makes the backend, builds
 * the app and runs it. Failures come back as status 101 with one line of text, and a normal end
 * carries the loop's own code with no message.
 */
#include "app/start.h"

#include <string>

#include "app/setup.h"
#include "app/window_events.h"
#include "identity/commands.h"
#include "shell/app_context.h"
#include "shell/deep_link_facility.h"
#include "shell/extra_window_counter.h"
#include "shell/open_deep_link.h"
#include "shell/single_instance.h"
#include "updates/ready.h"
#include "updates/updater_facility.h"
#include "webshell/builder.h"
#include "webshell/system_facilities.h"
#include "webshell/window_state.h"

namespace veskor::app {

RunOutcome start(const shell::AppContext& context, SystemServices services) {
  // A later copy learns it is one before the toolkit or the engine starts:
  // its hand-off costs no more than the process's own start.
  auto role = shell::claim_or_hand_over(*services.single_instance, services.args);
  if (!role) {
    return {101, "the VESKOR app could not start: " + std::string(shell::SingleInstanceFacility::facility_name) + ": " +
                     role.error()};
  }
  if (*role == shell::CopyRole::Second) {
    services.end_process(0);
    // Reached only where ending the process returns (tests).
    return {101, "the VESKOR app could not start: another copy is running"};
  }

  webshell::Builder builder;
  // The transport moves into the facility only now, since the claim above still needed it.
  builder.facility(
      std::make_unique<shell::SingleInstanceFacility>(std::move(services.single_instance), shell::on_second_launch));
  builder.facility(std::make_unique<shell::DeepLinkFacility>());
  builder.facility(std::make_unique<webshell::WindowStateFacility>(services.window_state_file));
  builder.facility(std::make_unique<webshell::OpenerFacility>());
  builder.facility(std::make_unique<updates::UpdaterFacility>(updates::updater_settings()));
  builder.facility(std::make_unique<webshell::DialogFacility>());
  builder.manage(std::make_shared<updates::Ready>());
  // The process-wide label counter of extra windows: view-1, view-2, ...
  builder.manage(std::make_shared<shell::ExtraWindowCounter>());
  builder.command_handler(identity::make_command_handler(services.key_storage, services.environment));
  builder.window_event_handler([end_process = services.end_process](
                                   const webshell::AppHandle& app, const std::string& label,
                                   webshell::WindowEvent event) { on_window_event(app, label, event, end_process); });
  // A worker that cannot start ends the start with its own message.
  auto no_worker = std::make_shared<bool>(false);
  // The flag is shared because the callback runs inside app->run(), while its value is read here
  // afterwards. An empty start_update_worker leaves it false, so setup goes on without a worker.
  builder.setup([start_update_worker = services.start_update_worker, no_worker](const webshell::AppHandle& app) {
    return setup(app, [&](const webshell::AppHandle& handle) {
      *no_worker = start_update_worker && !start_update_worker(handle);
      return !*no_worker;
    });
  });

  auto backend = services.make_backend();
  if (!backend) return {101, "the VESKOR app could not start: " + backend.error()};
  // The arguments can be moved away here: the claim was their last other use.
  auto app = builder.build(context.app_config(), std::move(*backend), std::move(services.args));
  if (!app) return {101, "the VESKOR app could not start: " + app.error()};
  auto code = app->run();
  // A failed run has two wordings: the worker's fixed message stands alone when the flag is set,
  // and other errors get the setup prefix.
  if (!code) return {101, *no_worker ? std::string(update_worker_failure) : "Failed to setup app: " + code.error()};
  return {*code, {}};
}

}  // namespace veskor::app
