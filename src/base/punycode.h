// RFC 3492 Punycode for one label, without the "xn--" prefix. Both directions
// take time quadratic in the label's length: callers pass host labels, which
// they hold to 63 octets.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veskor {

// Nothing on arithmetic overflow (the RFC's maxint is 2^32 - 1).
std::optional<std::string> punycode_encode(std::u32string_view label);

// Nothing when the text is not Punycode or decodes to something that is not
// a Unicode scalar value; digits are accepted in either case.
std::optional<std::u32string> punycode_decode(std::string_view encoded);

}  // namespace veskor
