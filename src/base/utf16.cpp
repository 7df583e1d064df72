/*
 * Converts between UTF-16 and UTF-8 in both directions, each with a lossy and a strict form. From
 * UTF-16, both forms share one loop that replaces unpaired surrogates and reports whether it did.
 * From UTF-8, text passes through code points, and the lossy form sanitises it first.
 */
#include "base/utf16.h"

#include "base/utf8.h"

namespace veskor {
namespace {

constexpr bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Appends the UTF-8 of `text`; false when an unpaired surrogate had to be
// replaced.
bool append_utf8(std::string& out, std::u16string_view text) {
  bool well_formed = true;
  out.reserve(out.size() + text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A high surrogate without a low one
    // after it is replaced alone, and the next unit is read afresh.
    if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
      utf8_append(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      utf8_append(out, U'\uFFFD');
      well_formed = false;
    } else {
      utf8_append(out, unit);
    }
  }
  return well_formed;
}

// Expects Unicode scalar values, which utf8_decode yields; a surrogate passed in would be copied
// unchanged.
std::u16string encode_utf16(std::u32string_view code_points) {
  std::u16string out;
  out.reserve(code_points.size());
  for (char32_t c : code_points) {
    if (c >= 0x10000) {
      // With 0x10000 taken off, 20 bits remain, ten for each surrogate.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

}  // namespace

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  append_utf8(out, text);
  return out;
}

std::optional<std::string> utf16_to_utf8_strict(std::u16string_view text) {
  std::string out;
  if (!append_utf8(out, text)) return std::nullopt;
  return out;
}

std::u16string utf8_to_utf16(std::string_view text) {
  // Sanitised text always decodes.
  return encode_utf16(utf8_decode(utf8_sanitize(text)).value_or(std::u32string()));
}

std::optional<std::u16string> utf8_to_utf16_strict(std::string_view text) {
  auto code_points = utf8_decode(text);
  if (!code_points) return std::nullopt;
  return encode_utf16(*code_points);
}

}  // namespace veskor
