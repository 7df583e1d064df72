// The device key's private file: found by key name, read whole, and written
// once, atomically, never over an existing key. The file and its folder are
// the user's own and closed to everyone else.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/linux/openssl_handles.h"

namespace veskor::platform {

enum class KeyFileError {
  Missing,     // no key of that name
  Taken,       // another maker persisted a key of that name first
  Malformed,   // no P-256 private key: not a small regular file, or it does not parse
  NotPrivate,  // the file or its folder belongs to another user, or the folder is a link
  Failed,      // the file system refused
};

// The file of `key_name` in `folder`: every byte outside A-Z a-z 0-9 - _ is
// written %XX, so no name can leave the folder. Nothing for an empty or
// overlong name.
std::optional<std::filesystem::path> key_file_path(const std::filesystem::path& folder, std::string_view key_name);

// Reads the key from a regular file of at most a few kilobytes, never
// through a link and never waiting on a FIFO. Group or other access to the
// file or its folder is taken away first.
std::expected<EvpPkeyPtr, KeyFileError> read_key_file(const std::filesystem::path& file);

// Makes the folder (mode 0700) as needed, or closes an existing one of ours
// to everyone else, writes the key to a temporary file of mode 0600 beside
// the final one, syncs it, and links it into place only if no key of that
// name exists yet: a crash or a concurrent maker never leaves a half-written
// or replaced key.
std::expected<void, KeyFileError> write_key_file(const std::filesystem::path& file, EVP_PKEY* key);

}  // namespace veskor::platform
