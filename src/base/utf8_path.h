// File-system paths to and from UTF-8 text, the same on every platform (on
// Windows, std::filesystem's narrow strings use the ANSI code page).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace veskor {

std::filesystem::path utf8_path(std::string_view text);
std::string path_utf8(const std::filesystem::path& path);

}  // namespace veskor
