// Signing a digest with the device key, inside the key storage.
#pragma once

#include <expected>
#include <string>

#include "base/encoding.h"
#include "identity/device_key_handles.h"
#include "identity/device_key_store.h"

namespace veskor::identity {

// The key storage's signature of `digest` by the open device key (for the
// ECDSA_P256 key, 64 bytes: r then s). On a TPM this may take a second.
std::expected<Bytes, std::string> sign_digest(const DeviceKeyHandles& device_key, const Sha256Digest& digest);

// Opens (or makes) the device key, signs, and releases every handle before
// returning.
std::expected<Bytes, std::string> sign_digest(DeviceKeyStore& store, const Sha256Digest& digest);

}  // namespace veskor::identity
