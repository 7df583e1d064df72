// The setup step: runs once on the main thread when the event loop starts.
#pragma once

#include "webshell/backend.h"

namespace veskor::webshell {
class AppHandle;
}

namespace veskor::shell {

webshell::Status setup(const webshell::AppHandle& app);

}  // namespace veskor::shell
