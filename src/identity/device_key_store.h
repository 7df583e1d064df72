// Finding or making the device key: the provider search, and the one lock
// that keeps first uses at the same moment from making two keys.
#pragma once

#include <expected>
#include <mutex>
#include <string>

#include "identity/device_key_handles.h"
#include "identity/key_storage.h"

namespace veskor::identity {

// One per process, shared by every call that uses the device key. It keeps
// no key data, only the lock of the first making; the key storage it
// borrows outlives it.
class DeviceKeyStore {
 public:
  explicit DeviceKeyStore(KeyStorage& storage);
  DeviceKeyStore(const DeviceKeyStore&) = delete;
  DeviceKeyStore& operator=(const DeviceKeyStore&) = delete;

  // Opens the device key in the first provider that can open or make it,
  // fresh for one operation. Only the last provider's failure is reported;
  // earlier ones are dropped unseen.
  std::expected<DeviceKeyHandles, std::string> open_device_key();

 private:
  std::expected<void, std::string> find_or_make_key(DeviceKeyHandles& handles);
  std::expected<void, std::string> make_key(DeviceKeyHandles& handles);

  KeyStorage& storage_;
  // Held only while a call that found no key opens it again and, if it is
  // still missing, makes it: the others wait, then open that key.
  std::mutex making_;
};

}  // namespace veskor::identity
