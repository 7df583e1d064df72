// Unpacking a ZIP installer archive into the staging directory.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>

#include "base/native_path.h"

namespace veskor::updates {

// Extracts every entry under `destination`. Nothing may land outside it:
// an entry with an absolute path, a drive letter (any ":"), or a ".."
// segment, or any link at all, fails the whole archive before anything is
// written. With no links, no entry's path can pass through one.
std::expected<void, std::string> extract_zip(std::span<const std::uint8_t> archive, const NativePath& destination);

// What the program's hand-off extracts with. The platform provides it: where
// libzip is linked into the program, extract_zip itself; on Linux, whose
// libzip brings OpenSSL along, the copy in the services module.
using ZipExtractor = std::function<std::expected<void, std::string>(std::span<const std::uint8_t> archive,
                                                                    const NativePath& destination)>;
ZipExtractor system_zip_extractor();

}  // namespace veskor::updates
