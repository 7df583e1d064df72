// libFuzzer target for the URL parser: arbitrary bytes, parsed alone and
// against bases. Every URL that comes out must parse again from its href to
// the same href; anything else aborts, and the sanitizers watch the rest.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/url.h"

namespace {

void require_stable_href(const std::optional<veskor::Url>& url) {
  if (!url) return;
  const std::string href = url->href();
  // Every getter runs, blob origins included.
  const std::string parts = url->origin() + url->protocol() + url->username() + url->password() + url->host() +
                            url->hostname() + url->port() + url->pathname() + url->search() + url->hash();
  (void)parts;
  const auto again = veskor::parse_url(href);
  if (!again || again->href() != href) {
    std::fprintf(stderr, "href does not parse to itself\n  first:  %s\n  second: %s\n", href.c_str(),
                 again ? again->href().c_str() : "(no URL)");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto special_base = veskor::parse_url("https://user:pw@example.com:8443/a/b/c?q#f");
  static const auto file_base = veskor::parse_url("file:///C:/dir/file?q");
  static const auto non_special_base = veskor::parse_url("sc://host/a/b");

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  require_stable_href(veskor::parse_url(bytes));

  // Up to the first NUL is the input; what follows, when there is a NUL, is
  // tried as its base.
  const auto nul = bytes.find('\0');
  const std::string_view input = bytes.substr(0, nul);
  require_stable_href(veskor::parse_url(input, &*special_base));
  require_stable_href(veskor::parse_url(input, &*file_base));
  require_stable_href(veskor::parse_url(input, &*non_special_base));
  if (nul != std::string_view::npos) {
    const auto base = veskor::parse_url(bytes.substr(nul + 1));
    if (base) require_stable_href(veskor::parse_url(input, &*base));
  }
  return 0;
}
