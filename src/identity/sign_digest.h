// Signing a digest with the device key, inside the key storage.
#pragma once

#include <expected>
#include <string>

#include "base/encoding.h"
#include "identity/key_storage.h"

namespace veskor::identity {

// The key storage's signature of `digest` (for the ECDSA_P256 key, 64 bytes:
// r then s). Opens the key storage afresh and releases it before returning;
// on a TPM this may take a second.
std::expected<Bytes, std::string> sign_digest(KeyStorage& storage, const Sha256Digest& digest);

}  // namespace veskor::identity
