/*
 * Lets a command go on only when the window's current address can be read, parses as a URL and
 * passes is_site_url.
 */
#include "identity/site_origin.h"

#include "base/site_url.h"
#include "base/url.h"

namespace veskor::identity {

std::expected<void, std::string> require_site_origin(const webshell::AppHandle& app, std::string_view window_label) {
  auto current = app.current_url(window_label);
  if (!current) return std::unexpected(std::string(site_refusal));
  auto url = parse_url(*current);
  if (!url || !is_site_url(*url)) return std::unexpected(std::string(site_refusal));
  return {};
}

}  // namespace veskor::identity
