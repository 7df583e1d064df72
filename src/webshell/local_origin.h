// Where the window shell serves packaged pages. Page script and navigation
// rules take scheme and host from here so they always agree with the backend.
#pragma once

#include <string_view>

namespace veskor::webshell {

struct LocalOrigin {
  std::string_view scheme;
  std::string_view host;
};

#ifdef _WIN32
inline constexpr LocalOrigin local_origin{"http", "veskor.localhost"};
#else
// WebKitGTK serves packaged pages through a custom URI scheme of the shell.
inline constexpr LocalOrigin local_origin{"veskor-app", "veskor.localhost"};
#endif

}  // namespace veskor::webshell
