/*
 * Forwards key storage requests to the NCrypt functions of Windows. Names are widened from UTF-8,
 * handles and sizes return through reference parameters, and the result of each call is passed on
 * uninterpreted. The calls build on one another: a provider is opened first, a key is opened or
 * created under it, and a created key is finalized before use.
 */
#include "platform/windows/ncrypt_key_storage.h"

#include <windows.h>
// The headers below need the types windows.h declares.
#include <ncrypt.h>

#include <string>

#include "platform/windows/base/wide_text.h"

namespace veskor::platform {

using identity::KeyStorageHandle;
using identity::KeyStorageStatus;

namespace {

// Changes only the type. Nothing is mapped or thrown, so callers must check each result
// themselves.
KeyStorageStatus status(SECURITY_STATUS value) { return static_cast<KeyStorageStatus>(value); }

// A size query passes no buffer at all, as NCrypt expects.
PBYTE buffer_of(std::span<std::uint8_t> output) { return output.empty() ? nullptr : output.data(); }

}  // namespace

// The handle passes through a local of NCrypt's own type. `provider` is overwritten whatever the
// result, so it must not hold the only copy of a handle still in use.
KeyStorageStatus NcryptKeyStorage::open_storage_provider(KeyStorageHandle& provider, std::string_view provider_name,
                                                         std::uint32_t flags) {
  std::wstring name = to_wide(provider_name);
  NCRYPT_PROV_HANDLE handle = 0;
  SECURITY_STATUS result = NCryptOpenStorageProvider(&handle, name.c_str(), flags);
  provider = handle;
  return status(result);
}

// Opens a key that already exists under `provider` and never creates one. As above, `key` is
// overwritten on failure too.
KeyStorageStatus NcryptKeyStorage::open_key(KeyStorageHandle provider, KeyStorageHandle& key, std::string_view key_name,
                                            std::uint32_t legacy_key_spec, std::uint32_t flags) {
  std::wstring name = to_wide(key_name);
  NCRYPT_KEY_HANDLE handle = 0;
  SECURITY_STATUS result = NCryptOpenKey(provider, &handle, name.c_str(), legacy_key_spec, flags);
  key = handle;
  return status(result);
}

// Only begins the key: it is not usable or stored until finalize_key succeeds. Both names are
// passed as strings even when empty, never as null, which NCrypt would take in `key_name` as a
// request for a key that is not persisted.
KeyStorageStatus NcryptKeyStorage::create_persisted_key(KeyStorageHandle provider, KeyStorageHandle& key,
                                                        std::string_view algorithm, std::string_view key_name,
                                                        std::uint32_t legacy_key_spec, std::uint32_t flags) {
  std::wstring algorithm_id = to_wide(algorithm);
  std::wstring name = to_wide(key_name);
  NCRYPT_KEY_HANDLE handle = 0;
  SECURITY_STATUS result =
      NCryptCreatePersistedKey(provider, &handle, algorithm_id.c_str(), name.c_str(), legacy_key_spec, flags);
  key = handle;
  return status(result);
}

// Completes a key from create_persisted_key, after which open_key can find it by name.
KeyStorageStatus NcryptKeyStorage::finalize_key(KeyStorageHandle key, std::uint32_t flags) {
  return status(NCryptFinalizeKey(key, flags));
}

// With an empty `output`, `size` receives the bytes needed; with a buffer, the bytes written. No
// wrapping key is passed, so the blob is not encrypted by one.
KeyStorageStatus NcryptKeyStorage::export_key(KeyStorageHandle key, std::string_view blob_type,
                                              std::span<std::uint8_t> output, std::uint32_t& size,
                                              std::uint32_t flags) {
  std::wstring type = to_wide(blob_type);
  DWORD result_size = 0;
  SECURITY_STATUS result = NCryptExportKey(key, 0, type.c_str(), nullptr, buffer_of(output),
                                           static_cast<DWORD>(output.size()), &result_size, flags);
  size = result_size;
  return status(result);
}

// Signs the digest as given and does no hashing. No padding details are passed, which fits schemes
// that need none, such as ECDSA. `size` is set as in export_key.
KeyStorageStatus NcryptKeyStorage::sign_hash(KeyStorageHandle key, std::span<const std::uint8_t> digest,
                                             std::span<std::uint8_t> output, std::uint32_t& size, std::uint32_t flags) {
  DWORD result_size = 0;
  // NCryptSignHash does not write the hash; its prototype only lacks const.
  SECURITY_STATUS result =
      NCryptSignHash(key, nullptr, const_cast<PBYTE>(digest.data()), static_cast<DWORD>(digest.size()),
                     buffer_of(output), static_cast<DWORD>(output.size()), &result_size, flags);
  size = result_size;
  return status(result);
}

// Serves provider and key handles alike; a freed handle must not be used again.
KeyStorageStatus NcryptKeyStorage::free_object(KeyStorageHandle object) { return status(NCryptFreeObject(object)); }

}  // namespace veskor::platform

namespace veskor::identity {

std::shared_ptr<KeyStorage> make_system_key_storage(std::string_view) {
  // Windows keeps the key per user account itself; the identifier names nothing here.
  return std::make_shared<platform::NcryptKeyStorage>();
}

}  // namespace veskor::identity
