// The update schedule on a thread of its own, over the system's HTTP client,
// installer launcher and message dialog.
#pragma once

namespace veskor::webshell {
class AppHandle;
}

namespace veskor::app {

// False when the thread cannot be started.
bool start_update_worker(const webshell::AppHandle& app);

}  // namespace veskor::app
