// Where the window shell serves packaged pages. Page script, navigation rules
// and the permission check take scheme and host from here so they always
// agree with the backend.
#pragma once

#include <string>
#include <string_view>

namespace veskor {
class Url;
}

namespace veskor::webshell {

struct LocalOrigin {
  std::string_view scheme;
  std::string_view host;

  // "scheme://host", as a document of the origin reads it from its location.
  std::string text() const;
};

#ifdef _WIN32
inline constexpr LocalOrigin local_origin{"http", "veskor.localhost"};
#else
// WebKitGTK serves packaged pages through a custom URI scheme of the shell.
inline constexpr LocalOrigin local_origin{"veskor-app", "veskor.localhost"};
#endif

// Exactly the origin: its scheme and host, no port, no user name or
// password. The engine takes any name under .localhost for this machine, so
// the same host with another scheme or port is whatever local program
// answers there.
bool is_local_origin(const Url& url, const LocalOrigin& origin = local_origin);

}  // namespace veskor::webshell
