// Paths as UTF-8 text for what leaves the process (the second copy's current
// folder in the hand-off). A name the system can store but Unicode cannot say
// gets U+FFFD in place of what does not fit, instead of failing.
#pragma once

#include <string>
#include <string_view>

#include "base/native_path.h"

namespace veskor::shell {

// Linux: bytes that are no UTF-8; Windows: an unpaired surrogate.
std::string path_text(const NativePath& path);

}  // namespace veskor::shell
