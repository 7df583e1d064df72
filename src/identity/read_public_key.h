// The device public key and the two texts the site sees of it.
#pragma once

#include <expected>
#include <string>

#include "identity/device_key_handles.h"
#include "identity/device_key_store.h"

namespace veskor::identity {

struct DevicePublicKey {
  std::string public_key;  // the 64-byte point X||Y, unpadded base64url: 86 characters
  std::string device_id;   // the first 8 bytes of SHA-256 over the point, lowercase hex: 16 characters
};

// Exports the public blob of the open device key.
std::expected<DevicePublicKey, std::string> read_public_key(const DeviceKeyHandles& device_key);

// Opens (or makes) the device key, reads it, and releases every handle
// before returning.
std::expected<DevicePublicKey, std::string> read_public_key(DeviceKeyStore& store);

}  // namespace veskor::identity
