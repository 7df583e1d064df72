// The fresh directory the installer is placed in before the hand-off.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "base/native_path.h"

namespace veskor::updates {

// Gives a number below `bound`, uniformly.
using UniformRandom = std::function<std::uint32_t(std::uint32_t bound)>;

// libsodium's cryptographic generator.
UniformRandom system_random();

// Creates "<prefix><6 random characters of A-Z a-z 0-9>" in `parent`, which
// must be an absolute path, exclusively: a name that exists already is
// retried with new characters, any other failure ends the attempt.
std::expected<NativePath, std::string> create_staging_directory(const NativePath& parent, std::string_view prefix,
                                                                const UniformRandom& random);

// "VESKOR-0.3.1-updater-"
std::string staging_prefix(std::string_view product, std::string_view version);

}  // namespace veskor::updates
