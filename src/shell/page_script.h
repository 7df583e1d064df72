// The script that runs at the start of every top-level document of our
// windows: back to the launcher page when the network drops, and no context
// menu outside text fields.
#pragma once

#include <string>

#include "webshell/local_origin.h"

namespace veskor::shell {

// One function expression, invoked at once; it declares nothing global. It
// recognises the launcher page by the same exact local origin as the
// navigation rule: scheme and host, no port.
std::string page_script(const webshell::LocalOrigin& origin = webshell::local_origin);

}  // namespace veskor::shell
