// Test addresses written once for any build's service host and local origin.
#pragma once

#include <string>
#include <string_view>

namespace veskor::shell::testing {

// Replaces "{host}" with the service host, "{HOST}" with it in upper case,
// "{local}" with the local origin's host and "{scheme}" with its scheme.
std::string address(std::string_view pattern);

}  // namespace veskor::shell::testing
