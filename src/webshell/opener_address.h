// What the system opener is given for an address. A URL may keep quotes,
// spaces and backslashes (in mailto: and tel: paths, say), and the system
// puts the address into a handler's command line as it is: a handler
// registered as `"prog" "%1"` would receive several arguments.
#pragma once

#include <string>
#include <string_view>

namespace veskor::webshell {

// The address with control characters, DEL, space, '"', '<', '>', '\',
// '^', '`' and '|' percent-encoded, as browsers hand addresses on; existing
// %XX escapes and every other byte stay.
std::string opener_address(std::string_view address);

}  // namespace veskor::webshell
