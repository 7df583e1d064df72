// The manifest address from one configured endpoint.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "base/url.h"

namespace veskor::updates {

// Replaces {{current_version}}, {{target}} ("windows"), {{arch}} ("x86_64")
// and {{bundle_type}} ("unknown") in the endpoint's URL text: first their
// percent-encoded forms (what URL parsing makes of the braces), then the
// plain forms. The result must be a valid URL.
std::expected<Url, std::string> resolve_endpoint(std::string_view endpoint, std::string_view current_version);

}  // namespace veskor::updates
