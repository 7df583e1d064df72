#include "identity/sign_digest.h"

#include <algorithm>

#include "identity/device_key_handles.h"
#include "identity/status_error.h"

namespace veskor::identity {

std::expected<Bytes, std::string> sign_digest(KeyStorage& storage, const Sha256Digest& digest) {
  auto handles = open_device_key(storage);
  if (!handles) return std::unexpected(handles.error());

  std::uint32_t size = 0;
  KeyStorageStatus status = storage.sign_hash(handles->key(), digest, {}, size, ncrypt_silent_flag);
  if (status != status_success) return std::unexpected(status_error("Signing", status));

  Bytes signature(size);
  std::uint32_t written = 0;
  status = storage.sign_hash(handles->key(), digest, signature, written, ncrypt_silent_flag);
  if (status != status_success) return std::unexpected(status_error("Signing", status));
  signature.resize(std::min<std::size_t>(signature.size(), written));
  return signature;
}

}  // namespace veskor::identity
