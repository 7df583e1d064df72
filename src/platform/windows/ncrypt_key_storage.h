// The key storage of Windows: each call is the one NCrypt function of the
// same name, with the caller's arguments as they stand.
#pragma once

#include "identity/key_storage.h"

namespace veskor::platform {

// Adds no fields, so an object keeps no record of the handles it gives out and frees none of them
// when destroyed. The caller owns each handle, keys as well as the provider, and releases it
// through free_object.
class NcryptKeyStorage final : public identity::KeyStorage {
 public:
  identity::KeyStorageStatus open_storage_provider(identity::KeyStorageHandle& provider, std::string_view provider_name,
                                                   std::uint32_t flags) override;
  identity::KeyStorageStatus open_key(identity::KeyStorageHandle provider, identity::KeyStorageHandle& key,
                                      std::string_view key_name, std::uint32_t legacy_key_spec,
                                      std::uint32_t flags) override;
  // The new key cannot sign until finalize_key has succeeded on it. Settings that must be fixed at
  // creation belong between the two calls.
  identity::KeyStorageStatus create_persisted_key(identity::KeyStorageHandle provider, identity::KeyStorageHandle& key,
                                                  std::string_view algorithm, std::string_view key_name,
                                                  std::uint32_t legacy_key_spec, std::uint32_t flags) override;
  identity::KeyStorageStatus finalize_key(identity::KeyStorageHandle key, std::uint32_t flags) override;
  // Call it first with an empty `output` to learn the size, then with a buffer of at least that
  // many bytes.
  identity::KeyStorageStatus export_key(identity::KeyStorageHandle key, std::string_view blob_type,
                                        std::span<std::uint8_t> output, std::uint32_t& size,
                                        std::uint32_t flags) override;
  // `digest` must already be hashed, with a length that suits the key. The size query works as in
  // export_key.
  identity::KeyStorageStatus sign_hash(identity::KeyStorageHandle key, std::span<const std::uint8_t> digest,
                                       std::span<std::uint8_t> output, std::uint32_t& size,
                                       std::uint32_t flags) override;
  identity::KeyStorageStatus free_object(identity::KeyStorageHandle object) override;
};

}  // namespace veskor::platform
