// Links in the program's own URL scheme and the site pages they open.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/url.h"

namespace veskor::shell {

// The schemes the deep-link facility takes (compared exactly, after parsing).
inline constexpr std::array<std::string_view, 1> deep_link_schemes{"veskor"};

// The site page a link opens: its host and path become a path under the site
// root, its query and fragment are kept. Nothing for a link that is not taken.
std::optional<Url> map_deep_link(const Url& link);

// A command line carries a link only as its one argument after the program's
// path, and only in one of the schemes.
std::optional<Url> link_from_args(std::span<const std::string> args,
                                  std::span<const std::string_view> schemes = deep_link_schemes);

}  // namespace veskor::shell
