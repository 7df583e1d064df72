// UTF-8 to and from wchar_t, which holds UTF-16 on Windows: the text of the
// Windows API. The lossy and strict forms are those of base/utf16.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veskor {

std::wstring to_wide(std::string_view text);
std::optional<std::wstring> to_wide_strict(std::string_view text);
std::string from_wide(std::wstring_view text);
std::optional<std::string> from_wide_strict(std::wstring_view text);

}  // namespace veskor
