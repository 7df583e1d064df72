// UTF-16, the text of some system APIs, to and from the UTF-8 everything
// else holds. The lossy forms put U+FFFD where the input is ill-formed (an
// unpaired surrogate; a UTF-8 sequence as utf8_sanitize reads it); the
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

}  // namespace veskor
