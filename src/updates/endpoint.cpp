/*
 * Fills in the variables of an endpoint's text and parses the result as an address.
 */
#include "updates/endpoint.h"

#include <array>
#include <utility>

namespace veskor::updates {
namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted value, so a value that contains `from` is not replaced
  // again and the loop ends.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::expected<Url, std::string> resolve_endpoint(std::string_view endpoint, std::string_view current_version) {
  const std::array<std::pair<std::string_view, std::string_view>, 4> variables = {{
      {"current_version", current_version},
      {"target", "windows"},
      {"arch", "x86_64"},
      {"bundle_type", "unknown"},
  }};
  std::string text(endpoint);
  // check_for_update passes href() text, where braces may already be escaped: "%7B%7Btarget%7D%7D"
  // becomes "windows". Only upper-case hex digits match.
  for (const auto& [name, value] : variables) {
    replace_all(text, "%7B%7B" + std::string(name) + "%7D%7D", value);
  }
  for (const auto& [name, value] : variables) {
    replace_all(text, "{{" + std::string(name) + "}}", value);
  }
  auto url = parse_url(text);
  if (!url) return std::unexpected("the update address is not a valid URL: " + text);
  return std::move(*url);
}

}  // namespace veskor::updates
