// ASCII character classes, case and hex digits, as protocols and file names
// define them: never the C locale's idea of a letter.
#pragma once

#include <string>
#include <string_view>

namespace veskor {

constexpr bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_alpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_alphanumeric(char32_t c) { return is_ascii_alpha(c) || is_ascii_digit(c); }

// Only A-Z change; every other value, non-ASCII included, is kept.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char32_t ascii_lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }
std::string ascii_lower(std::string_view text);

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// 0-15 for a hex digit of either case, -1 for anything else.
constexpr int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The digit for the low four bits of `value`.
constexpr char hex_digit_lower(unsigned value) { return "0123456789abcdef"[value & 0xF]; }
constexpr char hex_digit_upper(unsigned value) { return "0123456789ABCDEF"[value & 0xF]; }

}  // namespace veskor
