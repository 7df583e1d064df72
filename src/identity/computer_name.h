// The computer's name as the page-facing commands report it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veskor::identity {

// Reads one process environment variable; nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// COMPUTERNAME, or the empty string when it is unset or not valid Unicode.
std::string computer_name(const EnvironmentLookup& environment);

}  // namespace veskor::identity
