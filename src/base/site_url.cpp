/*
 * Decides whether a URL belongs to the site by comparing its whole host with two names built once
 * on first use, after requiring https, a host and no port.
 */
#include "base/site_url.h"

#include "base/url.h"
#include "build_config.h"

namespace veskor {

const std::array<std::string, 2>& site_hosts() {
  static const std::array<std::string, 2> hosts{std::string(config::service_host),
                                                "www." + std::string(config::service_host)};
  return hosts;
}

bool is_site_url(const Url& url) {
  if (url.scheme() != "https" || url.has_port() || !url.has_host()) return false;
  std::string host = url.hostname();
  for (const std::string& site_host : site_hosts()) {
    if (host == site_host) return true;
  }
  return false;
}

}  // namespace veskor
