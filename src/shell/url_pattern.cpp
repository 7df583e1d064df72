/*
 * Parses a pattern as an ordinary address once, then compares callers' addresses with it part by
 * part.
 */
#include "shell/url_pattern.h"

namespace veskor::shell {

std::optional<UrlPattern> UrlPattern::parse(std::string_view text) {
  std::optional<Url> url = parse_url(text);
  if (!url || !url->has_host()) return std::nullopt;
  return UrlPattern(std::string(text), std::move(*url));
}

bool UrlPattern::matches(const Url& url) const {
  if (url.scheme() != url_.scheme() || url.port_number() != url_.port_number()) return false;
  if (!url.has_host() || url.hostname() != url_.hostname()) return false;
  std::string pattern_path = url_.pathname();
  std::string path = url.pathname();
  if (!pattern_path.empty() && pattern_path.back() == '*') {
    pattern_path.pop_back();
    return path.starts_with(pattern_path);
  }
  return path == pattern_path;
}

}  // namespace veskor::shell
