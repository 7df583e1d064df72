/*
 * Puts off building the real key storage until one of its calls is made. Each call goes through
 * storage(), then forwards its arguments unchanged to the made object, or returns
 * nte_prov_dll_not_found if the factory gave null. In that case the output parameters stay as the
 * caller set them, so the status has to be checked before they are used.
 */
#include "identity/first_use_key_storage.h"

namespace veskor::identity {

KeyStorage* FirstUseKeyStorage::storage() {
  // Threads that arrive during the first call wait here until storage_ is set, so the read below
  // needs no lock. A null result counts as done and is not retried, but if the factory throws, the
  // flag stays unset and the next call runs it again.
  std::call_once(made_, [this] { storage_ = make_(); });
  return storage_.get();
}

// With a null storage, both rounds of the provider loop in open_device_key fail here, so no handle
// reaches the calls below.
KeyStorageStatus FirstUseKeyStorage::open_storage_provider(KeyStorageHandle& provider, std::string_view provider_name,
                                                           std::uint32_t flags) {
  KeyStorage* made = storage();
  return made ? made->open_storage_provider(provider, provider_name, flags) : nte_prov_dll_not_found;
}

KeyStorageStatus FirstUseKeyStorage::open_key(KeyStorageHandle provider, KeyStorageHandle& key,
                                              std::string_view key_name, std::uint32_t legacy_key_spec,
                                              std::uint32_t flags) {
  KeyStorage* made = storage();
  return made ? made->open_key(provider, key, key_name, legacy_key_spec, flags) : nte_prov_dll_not_found;
}

KeyStorageStatus FirstUseKeyStorage::create_persisted_key(KeyStorageHandle provider, KeyStorageHandle& key,
                                                          std::string_view algorithm, std::string_view key_name,
                                                          std::uint32_t legacy_key_spec, std::uint32_t flags) {
  KeyStorage* made = storage();
  return made ? made->create_persisted_key(provider, key, algorithm, key_name, legacy_key_spec, flags)
              : nte_prov_dll_not_found;
}

KeyStorageStatus FirstUseKeyStorage::finalize_key(KeyStorageHandle key, std::uint32_t flags) {
  KeyStorage* made = storage();
  return made ? made->finalize_key(key, flags) : nte_prov_dll_not_found;
}

KeyStorageStatus FirstUseKeyStorage::export_key(KeyStorageHandle key, std::string_view blob_type,
                                                std::span<std::uint8_t> output, std::uint32_t& size,
                                                std::uint32_t flags) {
  KeyStorage* made = storage();
  return made ? made->export_key(key, blob_type, output, size, flags) : nte_prov_dll_not_found;
}

KeyStorageStatus FirstUseKeyStorage::sign_hash(KeyStorageHandle key, std::span<const std::uint8_t> digest,
                                               std::span<std::uint8_t> output, std::uint32_t& size,
                                               std::uint32_t flags) {
  KeyStorage* made = storage();
  return made ? made->sign_hash(key, digest, output, size, flags) : nte_prov_dll_not_found;
}

KeyStorageStatus FirstUseKeyStorage::free_object(KeyStorageHandle object) {
  KeyStorage* made = storage();
  // storage_ is not replaced once made, so a handle goes back to the same object that issued it.
  return made ? made->free_object(object) : nte_prov_dll_not_found;
}

}  // namespace veskor::identity
