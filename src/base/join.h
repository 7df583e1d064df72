// Joining text parts with a separator.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace veskor {

// Every part, empty ones included, with `separator` between neighbours.
std::string join(std::span<const std::string> parts, std::string_view separator);

}  // namespace veskor
