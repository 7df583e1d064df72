// The setup step: runs once on the main thread when the event loop starts.
#pragma once

#include <functional>
#include <string_view>

#include "webshell/backend.h"

namespace veskor::webshell {
class AppHandle;
}

namespace veskor::app {

inline constexpr std::string_view update_worker_failure = "failed to spawn thread";

// `start_update_worker` starts the update schedule on a thread of its own.
webshell::Status setup(const webshell::AppHandle& app,
                       const std::function<bool(const webshell::AppHandle&)>& start_update_worker);

}  // namespace veskor::app
