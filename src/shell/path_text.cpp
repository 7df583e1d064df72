#include "shell/path_text.h"

#include "base/utf8.h"

namespace veskor::shell {
namespace {

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
      utf8_append(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      utf8_append(out, U'\uFFFD');
    } else {
      utf8_append(out, unit);
    }
  }
  return out;
}

std::string path_text(const std::filesystem::path& path) {
  // path::string() and u8string() throw on such names.
#ifdef _WIN32
  const std::wstring& native = path.native();
  return utf16_to_utf8(std::u16string(native.begin(), native.end()));
#else
  return utf8_sanitize(path.native());
#endif
}

}  // namespace veskor::shell
