// Splitting a parameter string the way Windows programs read their command
// line (CommandLineToArgvW), for launching installers where there is no
// Windows to do it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veskor::updates {

// The arguments of a parameter string (without a program name): spaces and
// tabs outside quotes separate; 2n backslashes before a quote give n and
// the quote opens or closes; 2n+1 give n and a literal quote; inside
// quotes, runs of quotes give a literal quote for each third.
std::vector<std::string> split_parameter_string(std::string_view parameters);

}  // namespace veskor::updates
