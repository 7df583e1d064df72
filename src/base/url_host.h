// The WHATWG URL Standard's host parser and host serialisers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veskor {

// Parses the host part of a URL (UTF-8, still percent-encoded) and gives the
// host serialised: a domain, an IPv4 address in dotted form, an IPv6 address
// in brackets, or an opaque host (is_opaque: for schemes that are not
// special). Nothing when the host is not valid.
std::optional<std::string> parse_host(std::string_view input, bool is_opaque);

}  // namespace veskor
