// The command handler of the page-facing commands `shell_info` and
// `device_sign`.
#pragma once

#include <memory>

#include "identity/computer_name.h"
#include "identity/key_storage.h"
#include "webshell/invoke.h"

namespace veskor::identity {

// Takes "device_sign" and "shell_info" (exact, case-sensitive) and declines
// every other name. A taken call runs as a task on the async runtime, which
// answers it; the handler itself returns at once.
webshell::CommandHandler make_command_handler(std::shared_ptr<KeyStorage> key_storage, EnvironmentLookup environment);

}  // namespace veskor::identity
