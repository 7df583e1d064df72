// Byte encodings and digests shared by every layer (over libsodium).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veskor {

using Bytes = std::vector<std::uint8_t>;
using Sha256Digest = std::array<std::uint8_t, 32>;

std::span<const std::uint8_t> as_bytes(std::string_view text);

// RFC 4648 section 4, padded.
std::string base64_encode(std::span<const std::uint8_t> data);
// Strict: the padded standard alphabet only, no whitespace.
std::optional<Bytes> base64_decode(std::string_view text);

// RFC 4648 section 5, unpadded.
std::string base64url_encode(std::span<const std::uint8_t> data);
std::optional<Bytes> base64url_decode(std::string_view text);

std::string hex_lower(std::span<const std::uint8_t> data);

Sha256Digest sha256(std::span<const std::uint8_t> data);

}  // namespace veskor
