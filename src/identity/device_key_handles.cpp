#include "identity/device_key_handles.h"

#include <utility>

#include "identity/status_error.h"

namespace veskor::identity {

DeviceKeyHandles::DeviceKeyHandles(KeyStorage& storage, KeyStorageHandle provider)
    : storage_(&storage), provider_(provider) {}

DeviceKeyHandles::DeviceKeyHandles(DeviceKeyHandles&& other) noexcept
    : storage_(other.storage_), provider_(std::exchange(other.provider_, std::nullopt)),
      key_(std::exchange(other.key_, std::nullopt)) {}

DeviceKeyHandles::~DeviceKeyHandles() {
  // Nothing can be done about a failed release; its status is dropped.
  if (key_) storage_->free_object(*key_);
  if (provider_) storage_->free_object(*provider_);
}

void DeviceKeyHandles::own_key(KeyStorageHandle key) { key_ = key; }

std::expected<DeviceKeyHandles, std::string> open_device_key(KeyStorage& storage) {
  std::string error;
  for (std::string_view provider_name : key_providers) {
    KeyStorageHandle provider = 0;
    KeyStorageStatus status = storage.open_storage_provider(provider, provider_name, 0);
    if (status != status_success) {
      error = status_error("Opening the key store", status);
      continue;
    }
    DeviceKeyHandles handles(storage, provider);

    KeyStorageHandle key = 0;
    status = storage.open_key(provider, key, device_key_name, 0, ncrypt_silent_flag);
    if (status == status_success) {
      handles.own_key(key);
      return handles;
    }
    if (status != nte_bad_keyset) {
      error = status_error("Opening the device key", status);
      continue;
    }

    status = storage.create_persisted_key(provider, key, device_key_algorithm, device_key_name, 0, 0);
    if (status == status_success) {
      handles.own_key(key);
      status = storage.finalize_key(key, ncrypt_silent_flag);
      if (status == status_success) return handles;
    }
    error = status_error("Making the device key", status);
  }
  return std::unexpected(std::move(error));
}

}  // namespace veskor::identity
