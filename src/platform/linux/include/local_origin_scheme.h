// The scheme of webshell/local_origin.h on Linux: WebKitGTK serves packaged
// pages through a custom URI scheme of the shell.
#pragma once

#include <string_view>

namespace veskor::webshell {

inline constexpr std::string_view local_origin_scheme = "veskor-app";

}  // namespace veskor::webshell
