// How the program reads its own command line: a link in its URL scheme as
// the one argument, or nothing. The shell opens that link; the update
// hand-off passes on nothing else to the restarted program.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/url.h"

namespace veskor {

// The schemes the deep-link facility takes (compared exactly, after parsing).
inline constexpr std::array<std::string_view, 1> deep_link_schemes{"veskor"};

// A command line carries a link only as its one argument after the program's
// path, and only in one of the schemes.
std::optional<Url> link_from_args(std::span<const std::string> args,
                                  std::span<const std::string_view> schemes = deep_link_schemes);

}  // namespace veskor
