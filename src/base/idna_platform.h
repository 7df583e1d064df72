// The operating system's IDNA library, one label at a time, defined by the
// platform (libidn2 on Linux, IdnToAscii on Windows). Only domain_to_ascii
// calls it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veskor {

// Maps, normalises, checks and encodes one label that holds non-ASCII text
// (UTF-8, no label separator), without STD3 rules, which the host parser
// does not ask for (and both libraries get wrong: libidn2 drops the
// characters, Wine refuses all non-ASCII text). Gives the ASCII label, or
// nothing when the library refuses it.
std::optional<std::string> platform_label_to_ascii(std::string_view label);

}  // namespace veskor
