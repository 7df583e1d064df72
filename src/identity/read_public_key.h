// The device public key and the two texts the site sees of it.
#pragma once

#include <expected>
#include <string>

#include "identity/key_storage.h"

namespace veskor::identity {

struct DevicePublicKey {
  std::string public_key;  // the 64-byte point X||Y, unpadded base64url: 86 characters
  std::string device_id;   // the first 8 bytes of SHA-256 over the point, lowercase hex: 16 characters
};

// Opens (or makes) the device key, exports its public blob and releases
// every handle before returning.
std::expected<DevicePublicKey, std::string> read_public_key(KeyStorage& storage);

}  // namespace veskor::identity
