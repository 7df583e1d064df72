/*
 * Converts between UTF-8 text and file-system paths through char8_t strings, which the standard
 * library always treats as UTF-8.
 */
#include "base/utf8_path.h"

namespace veskor {

std::filesystem::path utf8_path(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string path_utf8(const std::filesystem::path& path) {
  auto text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace veskor
