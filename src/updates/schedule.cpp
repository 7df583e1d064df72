#include "updates/schedule.h"

#include <thread>

namespace veskor::updates {

bool SystemClock::sleep_for(std::chrono::seconds duration) {
  std::this_thread::sleep_for(duration);
  return true;
}

webshell::MessageDialog restart_prompt(std::string_view version) {
  return {"VESKOR update",
          "A new version of VESKOR (" + std::string(version) +
              ") is ready.\n\nRestart now to use it, or choose Later to be asked again in a few hours.",
          "Restart now", "Later"};
}

void run_update_loop(const UpdateServices& services, Clock& clock) {
  if (!clock.sleep_for(first_cycle_delay)) return;
  do {
    run_update_cycle(services);
  } while (clock.sleep_for(cycle_interval));
}

void run_update_cycle(const UpdateServices& services) {
  // While an update is pending nothing is checked or downloaded.
  if (services.ready->holds_update()) {
    show_restart_prompt(services);
    return;
  }
  // Every failure below ends the cycle quietly; the next one is hours away.
  auto offered = services.check();
  if (!offered || !*offered) return;
  auto installer = services.download(**offered);
  if (!installer) return;
  services.ready->put(PendingUpdate{std::move(**offered), std::move(*installer)});
  show_restart_prompt(services);
}

void show_restart_prompt(const UpdateServices& services) {
  auto version = services.ready->version();
  if (!version) return;
  services.show_dialog(restart_prompt(*version),
                       [services](bool restart_now) { on_prompt_answer(services, restart_now); });
}

void on_prompt_answer(const UpdateServices& services, bool restart_now) {
  // "Later" or a closed dialog keeps the update for the next cycle.
  if (!restart_now) return;
  auto pending = services.ready->take();
  if (!pending) return;  // an earlier prompt's "Restart now" took it
  // On success the process has ended; a failure leaves the slot empty, so
  // the next cycle checks and downloads again.
  (void)services.install(*pending);
}

}  // namespace veskor::updates
