/*
 * Connects wchar_t strings to the char16_t converters of base/utf16.h by copying the units across
 * before or after the conversion. The strict forms pass a failed conversion on as nullopt.
 */
#include "platform/windows/base/wide_text.h"

#include "base/utf16.h"

namespace veskor {
namespace {

// The unit-by-unit copies below keep every value only while both types have the same width.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::u16string as_utf16(std::wstring_view text) { return {text.begin(), text.end()}; }

std::wstring as_wide(std::u16string_view text) { return {text.begin(), text.end()}; }

}  // namespace

std::wstring to_wide(std::string_view text) { return as_wide(utf8_to_utf16(text)); }

std::optional<std::wstring> to_wide_strict(std::string_view text) {
  auto wide = utf8_to_utf16_strict(text);
  if (!wide) return std::nullopt;
  return as_wide(*wide);
}

std::string from_wide(std::wstring_view text) { return utf16_to_utf8(as_utf16(text)); }

std::optional<std::string> from_wide_strict(std::wstring_view text) { return utf16_to_utf8_strict(as_utf16(text)); }

}  // namespace veskor
