/*
 * Expands the marks in a test address with one search-and-replace pass per mark over a copy of the
 * pattern; other text, including an unknown mark, comes back unchanged.
 */
#include "addresses.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "build_config.h"
#include "webshell/local_origin.h"

namespace veskor::shell::testing {

std::string address(std::string_view pattern) {
  std::string upper(config::service_host);
  std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const std::pair<std::string_view, std::string> fills[] = {
      {"{host}", std::string(config::service_host)},
      {"{HOST}", upper},
      {"{local}", std::string(webshell::local_origin.host)},
      {"{scheme}", std::string(webshell::local_origin.scheme)},
  };
  std::string text(pattern);
  for (const auto& [mark, value] : fills) {
    // Resuming past the inserted value keeps a value that contains its own mark from looping
    // forever.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
      text.replace(at, mark.size(), value);
    }
  }
  return text;
}

}  // namespace veskor::shell::testing
