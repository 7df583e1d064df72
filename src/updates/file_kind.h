// What the downloaded file is, from its first bytes.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace veskor::updates {

enum class FileKind { Zip, Nsis, Msi };

std::expected<FileKind, std::string> detect_file_kind(std::span<const std::uint8_t> bytes);

}  // namespace veskor::updates
