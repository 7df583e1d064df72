// The path string of base/native_path.h on Linux: the bytes the kernel takes.
#pragma once

#include <string>

namespace veskor {

using NativePath = std::string;

}  // namespace veskor
