// The minisign signature check that every installer must pass, after the
// download and again just before the hand-off.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace veskor::updates {

// `signature` is the manifest's text: the Base64 of a minisign signature
// file. `pubkey` is the Base64 of a minisign public-key file (152
// characters). `version` is the offered version that a "version:" field of
// the trusted comment, when there is one, must name. Each failed check has
// its own error, checked in the format's order; nothing passes after one.
std::expected<void, std::string> verify_update_signature(std::span<const std::uint8_t> data, std::string_view signature,
                                                         std::string_view version, std::string_view pubkey);

// The same, with the updater key fixed into the program.
std::expected<void, std::string> verify_update_signature(std::span<const std::uint8_t> data, std::string_view signature,
                                                         std::string_view version);

}  // namespace veskor::updates
