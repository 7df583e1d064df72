// The update schedule: 20 seconds after start, then every 6 hours, look for a
// newer version, download and verify it, and ask the user to restart; the
// answer "Restart now" hands over to the installer.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "base/encoding.h"
#include "updates/available_update.h"
#include "updates/ready.h"
#include "webshell/backend.h"

namespace veskor::updates {

inline constexpr std::chrono::seconds first_cycle_delay{20};
inline constexpr std::chrono::seconds cycle_interval{21600};

// The update thread's sleeps: real ones in the program, instant in tests.
class Clock {
 public:
  virtual ~Clock() = default;
  // False ends the schedule (tests only: the program's clock always wakes).
  virtual bool sleep_for(std::chrono::seconds duration) = 0;
};

class SystemClock final : public Clock {
 public:
  bool sleep_for(std::chrono::seconds duration) override;
};

// What one update cycle and its prompt use; every operation reports errors
// as values, which the schedule drops.
struct UpdateServices {
  Ready* ready = nullptr;
  // One manifest request and its evaluation, on the async runtime.
  std::function<std::expected<std::optional<AvailableUpdate>, std::string>()> check;
  // The verified installer, on the async runtime.
  std::function<std::expected<Bytes, std::string>(const AvailableUpdate&)> download;
  // Opens the dialog and returns at once; the answer comes on another thread.
  std::function<void(webshell::MessageDialog, std::function<void(bool)>)> show_dialog;
  // Returns only when the hand-off failed.
  std::function<std::expected<void, std::string>(const PendingUpdate&)> install;
};

webshell::MessageDialog restart_prompt(std::string_view version);

void run_update_loop(const UpdateServices& services, Clock& clock);
void run_update_cycle(const UpdateServices& services);
void show_restart_prompt(const UpdateServices& services);
void on_prompt_answer(const UpdateServices& services, bool restart_now);

}  // namespace veskor::updates
