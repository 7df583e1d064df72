// UTF-16, the text of the Windows API, to and from the UTF-8 everything
// else holds. The lossy forms put U+FFFD where the input is ill-formed
// (an unpaired surrogate; a UTF-8 sequence as utf8_sanitize reads it); the
// strict forms give nothing instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veskor {

std::string utf16_to_utf8(std::u16string_view text);
std::optional<std::string> utf16_to_utf8_strict(std::u16string_view text);
std::u16string utf8_to_utf16(std::string_view text);
std::optional<std::u16string> utf8_to_utf16_strict(std::string_view text);

#ifdef _WIN32
// The same over wchar_t, which holds UTF-16 on Windows.
std::wstring to_wide(std::string_view text);
std::optional<std::wstring> to_wide_strict(std::string_view text);
std::string from_wide(std::wstring_view text);
std::optional<std::string> from_wide_strict(std::wstring_view text);
#endif

}  // namespace veskor
