// The path string of base/native_path.h on Windows: UTF-16, as the wide
// API takes it.
#pragma once

#include <string>

namespace veskor {

using NativePath = std::wstring;

}  // namespace veskor
