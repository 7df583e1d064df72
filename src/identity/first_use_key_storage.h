// A key storage made at its first call: on Linux the system's storage lives
// in a module of its own with OpenSSL, which the program's start does not
// need, since only a site page's command asks for the device key.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "identity/key_storage.h"

namespace veskor::identity {

class FirstUseKeyStorage final : public KeyStorage {
 public:
  // `make` runs once, at the first call from any thread; a null storage
  // answers every call with nte_prov_dll_not_found, as a provider whose
  // library cannot be loaded does.
  using Factory = std::function<std::shared_ptr<KeyStorage>()>;
  explicit FirstUseKeyStorage(Factory make) : make_(std::move(make)) {}

  KeyStorageStatus open_storage_provider(KeyStorageHandle& provider, std::string_view provider_name,
                                         std::uint32_t flags) override;
  KeyStorageStatus open_key(KeyStorageHandle provider, KeyStorageHandle& key, std::string_view key_name,
                            std::uint32_t legacy_key_spec, std::uint32_t flags) override;
  KeyStorageStatus create_persisted_key(KeyStorageHandle provider, KeyStorageHandle& key, std::string_view algorithm,
                                        std::string_view key_name, std::uint32_t legacy_key_spec,
                                        std::uint32_t flags) override;
  KeyStorageStatus finalize_key(KeyStorageHandle key, std::uint32_t flags) override;
  KeyStorageStatus export_key(KeyStorageHandle key, std::string_view blob_type, std::span<std::uint8_t> output,
                              std::uint32_t& size, std::uint32_t flags) override;
  KeyStorageStatus sign_hash(KeyStorageHandle key, std::span<const std::uint8_t> digest, std::span<std::uint8_t> output,
                             std::uint32_t& size, std::uint32_t flags) override;
  KeyStorageStatus free_object(KeyStorageHandle object) override;

 private:
  KeyStorage* storage();

  Factory make_;
  std::once_flag made_;
  std::shared_ptr<KeyStorage> storage_;
};

}  // namespace veskor::identity
