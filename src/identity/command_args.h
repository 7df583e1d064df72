// Decoding a command's page arguments, with the wording the window shell's
// script bridge uses for arguments it cannot decode.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "base/json.h"

namespace veskor::identity {

// The string argument `key` of `command`, or "invalid args `key` for command
// `command`: " and the decoder's reason.
std::expected<std::string, std::string> string_argument(const Json& args, std::string_view command,
                                                        std::string_view key);

// A JSON value as a type error names it: "integer `5`", "floating point
// `1.0`", "boolean `true`", "unit value" (null), "sequence", "map".
std::string describe_json_value(const Json& value);

}  // namespace veskor::identity
