// The device key's names, and the handles that one operation holds open.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "identity/key_storage.h"

namespace veskor::identity {

// Tried in this order; the TPM-backed provider wins wherever it works.
inline constexpr std::array<std::string_view, 2> key_providers = {
    "Microsoft Platform Crypto Provider",
    "Microsoft Software Key Storage Provider",
};
// A per-user key: the machine-key flag is never passed.
inline constexpr std::string_view device_key_name = "VESKOR device key";
inline constexpr std::string_view device_key_algorithm = "ECDSA_P256";

// The provider and key handles of one operation. Released when the owner
// ends, key first and provider second; never cached, never shared.
class DeviceKeyHandles {
 public:
  DeviceKeyHandles(KeyStorage& storage, KeyStorageHandle provider);
  DeviceKeyHandles(DeviceKeyHandles&& other) noexcept;
  DeviceKeyHandles& operator=(DeviceKeyHandles&&) = delete;
  DeviceKeyHandles(const DeviceKeyHandles&) = delete;
  DeviceKeyHandles& operator=(const DeviceKeyHandles&) = delete;
  ~DeviceKeyHandles();

  // Takes ownership of a key handle opened or made in this provider,
  // releasing the one it held before.
  void own_key(KeyStorageHandle key);

  KeyStorage& storage() const { return *storage_; }
  KeyStorageHandle provider() const { return *provider_; }
  KeyStorageHandle key() const { return key_.value_or(0); }

 private:
  KeyStorage* storage_;
  std::optional<KeyStorageHandle> provider_;
  std::optional<KeyStorageHandle> key_;
};

}  // namespace veskor::identity
