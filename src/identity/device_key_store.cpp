#include "identity/device_key_store.h"

#include <utility>

#include "identity/status_error.h"

namespace veskor::identity {
namespace {

// Opens the key by name in the provider of `handles`, which take it over.
KeyStorageStatus open_key_by_name(KeyStorage& storage, DeviceKeyHandles& handles) {
  KeyStorageHandle key = 0;
  KeyStorageStatus status = storage.open_key(handles.provider(), key, device_key_name, 0, ncrypt_silent_flag);
  if (status == status_success) handles.own_key(key);
  return status;
}

}  // namespace

DeviceKeyStore::DeviceKeyStore(KeyStorage& storage) : storage_(storage) {}

std::expected<DeviceKeyHandles, std::string> DeviceKeyStore::open_device_key() {
  std::string error;
  for (std::string_view provider_name : key_providers) {
    KeyStorageHandle provider = 0;
    KeyStorageStatus status = storage_.open_storage_provider(provider, provider_name, 0);
    if (status != status_success) {
      error = status_error("Opening the key store", status);
      continue;
    }
    DeviceKeyHandles handles(storage_, provider);
    auto found = find_or_make_key(handles);
    if (found) return handles;
    error = std::move(found.error());
  }
  return std::unexpected(std::move(error));
}

std::expected<void, std::string> DeviceKeyStore::find_or_make_key(DeviceKeyHandles& handles) {
  KeyStorageStatus status = open_key_by_name(storage_, handles);
  if (status == nte_bad_keyset) {
    std::lock_guard making(making_);
    // Another call may have made it while this one waited.
    status = open_key_by_name(storage_, handles);
    if (status == nte_bad_keyset) return make_key(handles);
  }
  if (status != status_success) return std::unexpected(status_error("Opening the device key", status));
  return {};
}

std::expected<void, std::string> DeviceKeyStore::make_key(DeviceKeyHandles& handles) {
  KeyStorageHandle key = 0;
  KeyStorageStatus status =
      storage_.create_persisted_key(handles.provider(), key, device_key_algorithm, device_key_name, 0, 0);
  if (status == status_success) {
    handles.own_key(key);
    status = storage_.finalize_key(key, ncrypt_silent_flag);
    if (status == status_success) return {};
  }
  if (status == nte_exists) {
    // Another process made it first: take that key, from this provider, and
    // never make a second one in the next.
    KeyStorageStatus opened = open_key_by_name(storage_, handles);
    if (opened == status_success) return {};
    if (opened != nte_bad_keyset) return std::unexpected(status_error("Opening the device key", opened));
  }
  return std::unexpected(status_error("Making the device key", status));
}

}  // namespace veskor::identity
