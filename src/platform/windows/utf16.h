// UTF-8 <-> UTF-16 at the Win32 boundary; invalid sequences become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace veskor::platform {

std::wstring to_utf16(std::string_view text);
std::string to_utf8(std::wstring_view text);

}  // namespace veskor::platform
