// libFuzzer target for deep links: arbitrary bytes as the one argument of a
// command line. Whatever a link maps to is a page of the site, over https,
// without credentials or port, whose address parses to itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/site_url.h"
#include "base/url.h"
#include "fuzz_check.h"
#include "shell/deep_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veskor::fuzz::require;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::vector<std::string> args{"/opt/veskor/veskor", std::string(text)};
  auto link = veskor::shell::link_from_args(args);
  if (!link) return 0;
  auto target = veskor::shell::map_deep_link(*link);
  if (!target) return 0;
  require(veskor::is_site_url(*target), "a link maps to a site page");
  require(target->scheme() == "https", "a link maps to an https page");
  require(target->username().empty() && target->password().empty() && !target->has_port(),
          "a mapped page has no credentials and no port");
  auto again = veskor::parse_url(target->href());
  require(again && again->href() == target->href(), "a mapped page's address parses to itself");
  return 0;
}
