/*
 * Has the key storage sign a digest and returns the signature bytes. One overload uses handles the
 * caller holds open, the other opens the key for this signature alone.
 */
#include "identity/sign_digest.h"

#include <algorithm>

#include "identity/status_error.h"

namespace veskor::identity {

std::expected<Bytes, std::string> sign_digest(const DeviceKeyHandles& device_key, const Sha256Digest& digest) {
  KeyStorage& storage = device_key.storage();
  std::uint32_t size = 0;
  KeyStorageStatus status = storage.sign_hash(device_key.key(), digest, {}, size, ncrypt_silent_flag);
  if (status != status_success) return std::unexpected(status_error("Signing", status));

  Bytes signature(size);
  std::uint32_t written = 0;
  status = storage.sign_hash(device_key.key(), digest, signature, written, ncrypt_silent_flag);
  if (status != status_success) return std::unexpected(status_error("Signing", status));
  // Drops the unused tail when fewer bytes were written than the size query announced. The min
  // keeps resize from padding the signature with zeros if written is larger.
  signature.resize(std::min<std::size_t>(signature.size(), written));
  return signature;
}

std::expected<Bytes, std::string> sign_digest(DeviceKeyStore& store, const Sha256Digest& digest) {
  auto device_key = store.open_device_key();
  if (!device_key) return std::unexpected(device_key.error());
  return sign_digest(*device_key, digest);
}

}  // namespace veskor::identity
