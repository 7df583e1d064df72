/*
 * Writes the local origin as text and tests whether a URL belongs to it; path and query play no
 * part in the test.
 */
#include "webshell/local_origin.h"

#include "base/url.h"

namespace veskor::webshell {

std::string LocalOrigin::text() const { return std::string(scheme) + "://" + std::string(host); }

bool is_local_origin(const Url& url, const LocalOrigin& origin) {
  return url.scheme() == origin.scheme && url.has_host() && url.hostname() == origin.host && !url.has_port() &&
         !url.has_credentials();
}

}  // namespace veskor::webshell
