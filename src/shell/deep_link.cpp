#include "shell/deep_link.h"

#include <algorithm>

#include "base/site_url.h"
#include "build_config.h"

namespace veskor::shell {
namespace {

// Tested on the text as the parser serialised it; percent-encoded forms are
// not decoded first (they cannot leave the site origin, which is checked last).
bool holds_refused_sequence(std::string_view path) {
  return path.find('\\') != std::string_view::npos || path.find("//") != std::string_view::npos ||
         path.find("..") != std::string_view::npos;
}

}  // namespace

std::optional<Url> map_deep_link(const Url& link) {
  if (link.scheme().empty() || link.scheme() != "veskor") return std::nullopt;
  if (!link.username().empty() || !link.password().empty() || link.has_port()) return std::nullopt;

  std::string text = link.hostname() + link.pathname();
  std::string_view relative = text;
  relative.remove_prefix(std::min(relative.find_first_not_of('/'), relative.size()));
  if (holds_refused_sequence(relative)) return std::nullopt;

  std::optional<Url> root = parse_url("https://" + std::string(config::service_host) + "/");
  if (!root) return std::nullopt;
  std::optional<Url> target = parse_url(relative, &*root);
  if (!target) return std::nullopt;
  target->set_query(link.query());
  target->set_fragment(link.fragment());
  if (!is_site_url(*target)) return std::nullopt;
  return target;
}

}  // namespace veskor::shell
