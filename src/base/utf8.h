// UTF-8 as the URL parser and the host name code need it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veskor {

// Replaces each ill-formed sequence with U+FFFD the way the WHATWG Encoding
// Standard's UTF-8 decoder does, so that every later step sees valid text.
std::string utf8_sanitize(std::string_view bytes);

// The code points of well-formed UTF-8; nothing for ill-formed input.
std::optional<std::u32string> utf8_decode(std::string_view text);

// Appends one Unicode scalar value.
void utf8_append(std::string& out, char32_t code_point);
std::string utf8_encode(std::u32string_view text);

bool is_ascii(std::string_view text);

}  // namespace veskor
