// Where the window shell serves packaged pages. Page script, navigation rules
// and the permission check take scheme and host from here so they always
// agree with the backend.
#pragma once

#include <string>
#include <string_view>

#include "local_origin_scheme.h"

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

// The scheme is the backend's (local_origin_scheme.h, from the platform's
// include folder).
inline constexpr LocalOrigin local_origin{local_origin_scheme, "veskor.localhost"};

// Exactly the origin: its scheme and host, no port, no user name or
// password. The engine takes any name under .localhost for this machine, so
// the same host with another scheme or port is whatever local program
// answers there.
bool is_local_origin(const Url& url, const LocalOrigin& origin = local_origin);

}  // namespace veskor::webshell
