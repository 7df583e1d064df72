// Writing a small file so that readers see either the old or the new
// content, never a part: a temporary file beside it, then a rename.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "base/native_path.h"

namespace veskor {

// Creates missing parent folders.
std::expected<void, std::string> write_file_atomically(const NativePath& path, std::string_view content);

}  // namespace veskor
