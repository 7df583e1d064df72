// Links in the program's own URL scheme and the site pages they open.
#pragma once

#include <optional>

#include "base/link_argument.h"
#include "base/url.h"

namespace veskor::shell {

// The command-line rule lives below the shell: the update hand-off needs it too.
using veskor::deep_link_schemes;
using veskor::link_from_args;

// The site page a link opens: its host and path become a path under the site
// root, its query and fragment are kept. Nothing for a link that is not taken.
std::optional<Url> map_deep_link(const Url& link);

}  // namespace veskor::shell
