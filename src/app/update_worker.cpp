/*
 * Wires the update loop to the running app and starts it on a detached thread. Checking,
 * downloading and installing are handed over as callbacks, and each prepares its own updater when
 * called. Check and download share one HTTP client and run through the app's async runtime. The
 * callbacks hold copies of the app handle and shared pointers, because they outlive the function
 * that makes them.
 */
#include "app/update_worker.h"

#include <cstdio>
#include <system_error>
#include <thread>

#include "updates/check.h"
#include "updates/download.h"
#include "updates/first_use_http_client.h"
#include "updates/install.h"
#include "updates/schedule.h"
#include "updates/updater.h"
#include "updates/updater_settings.h"
#include "updates/zip_extract.h"
#include "webshell/app_handle.h"
#include "webshell/async_runtime.h"

namespace veskor::app {

bool start_update_worker(const webshell::AppHandle& app) {
  // The system client is made by a factory handed to the wrapper, not here on the calling thread.
  std::shared_ptr<updates::HttpClient> http =
      std::make_shared<updates::FirstUseHttpClient>([] { return updates::make_system_http_client(); });
  std::shared_ptr<updates::InstallerLauncher> launcher = updates::make_system_installer_launcher();
  // The running program's own arguments, passed on to the relaunch.
  std::vector<std::string> own_args(app.args().empty() ? app.args().begin() : app.args().begin() + 1, app.args().end());
  // Captured by value, as the worker calls this long after own_args has gone out of scope.
  auto prepare = [own_args, version = app.config().version] {
    return updates::prepare_updater(updates::updater_settings(), version, own_args);
  };

  updates::UpdateServices services;
  services.ready = app.state<updates::Ready>();
  services.check = [app, http, prepare] {
    // The update thread waits on the shared runtime while the request runs.
    auto offered = app.runtime().block_on([&]() -> std::expected<std::optional<updates::AvailableUpdate>, std::string> {
      auto updater = prepare();
      if (!updater) return std::unexpected(updater.error());
      return updates::check_for_update(*updater, *http);
    });
    // The cycle ends quietly; the output is where a failed one can be seen.
    if (!offered) (void)std::fprintf(stderr, "Update check failed: %s\n", offered.error().c_str());
    // The error is printed and still returned, so the loop sees the failure too.
    return offered;
  };
  services.download = [app, http, prepare](const updates::AvailableUpdate& update) {
    auto installer = app.runtime().block_on([&]() -> std::expected<Bytes, std::string> {
      auto updater = prepare();
      if (!updater) return std::unexpected(updater.error());
      return updates::download_update(*updater, update, *http);
    });
    if (!installer) (void)std::fprintf(stderr, "Update not taken: %s\n", installer.error().c_str());
    return installer;
  };
  services.show_dialog = [app](webshell::MessageDialog dialog, std::function<void(bool)> answered) {
    app.show_message_dialog(std::move(dialog), std::move(answered));
  };
  // Runs without block_on, unlike the two steps above. The cleanup callback is passed on to the
  // hand-off ports, so the app's exit cleanup runs only if they call it.
  services.install = [app, launcher,
                      prepare](const updates::PendingUpdate& pending) -> std::expected<void, std::string> {
    auto updater = prepare();
    if (!updater) return std::unexpected(updater.error());
    return updates::install_update(*updater, pending,
                                   updates::system_hand_off_ports(*launcher, updates::system_zip_extractor(),
                                                                  [app] { app.cleanup_before_exit(); }));
  };
  // The loop needs the shared Ready state, which must be registered with the app beforehand;
  // without it no thread is started.
  if (!services.ready) return false;

  try {
    // Detached: nobody waits for it; it ends with the process.
    std::thread([services = std::move(services)] {
      // The clock lives on the thread's own stack, so it lasts as long as the loop that uses it.
      updates::SystemClock clock;
      updates::run_update_loop(services, clock);
    }).detach();
  } catch (const std::system_error&) {
    // std::thread throws when the system cannot create a thread; the caller gets false instead of
    // an exception.
    return false;
  }
  return true;
}

}  // namespace veskor::app
