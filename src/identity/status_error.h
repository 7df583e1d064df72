// The text of a failed key-storage call, as callers and pages see it.
#pragma once

#include <string>
#include <string_view>

#include "identity/key_storage.h"

namespace veskor::identity {

// "<step> failed (0x%08x)": every non-zero status is a failure, whatever its
// severity bits.
std::string status_error(std::string_view step, KeyStorageStatus status);

}  // namespace veskor::identity
