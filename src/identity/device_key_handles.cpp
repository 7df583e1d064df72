#include "identity/device_key_handles.h"

#include <utility>

namespace veskor::identity {

DeviceKeyHandles::DeviceKeyHandles(KeyStorage& storage, KeyStorageHandle provider)
    : storage_(&storage), provider_(provider) {}

DeviceKeyHandles::DeviceKeyHandles(DeviceKeyHandles&& other) noexcept
    : storage_(other.storage_),
      provider_(std::exchange(other.provider_, std::nullopt)),
      key_(std::exchange(other.key_, std::nullopt)) {}

DeviceKeyHandles::~DeviceKeyHandles() {
  // Nothing can be done about a failed release; its status is dropped.
  if (key_) storage_->free_object(*key_);
  if (provider_) storage_->free_object(*provider_);
}

void DeviceKeyHandles::own_key(KeyStorageHandle key) {
  // A key object that could not be finalized gives way to the key opened instead.
  if (key_) storage_->free_object(*key_);
  key_ = key;
}

}  // namespace veskor::identity
