// The Linux stand-in for the Windows key storage: the seven key-storage calls
// over OpenSSL, with ECDSA P-256 keys kept per user as private files. The
// platform (TPM) provider answers as absent; the software provider works.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include "identity/key_storage.h"

namespace veskor::platform {

class OpenSslKeyStorage final : public identity::KeyStorage {
 public:
  // Keys live in `<data_folder>/<identifier>/keys` (folder mode 0700, one file
  // of mode 0600 per key; looser modes found there are tightened, and a file
  // or folder of another user is refused). An empty data folder or an
  // identifier that is not one plain folder name leaves the software provider
  // unopenable.
  OpenSslKeyStorage(const std::filesystem::path& data_folder, std::string_view identifier);
  ~OpenSslKeyStorage() override;

  identity::KeyStorageStatus open_storage_provider(identity::KeyStorageHandle& provider, std::string_view provider_name,
                                                   std::uint32_t flags) override;
  identity::KeyStorageStatus open_key(identity::KeyStorageHandle provider, identity::KeyStorageHandle& key,
                                      std::string_view key_name, std::uint32_t legacy_key_spec,
                                      std::uint32_t flags) override;
  identity::KeyStorageStatus create_persisted_key(identity::KeyStorageHandle provider, identity::KeyStorageHandle& key,
                                                  std::string_view algorithm, std::string_view key_name,
                                                  std::uint32_t legacy_key_spec, std::uint32_t flags) override;
  identity::KeyStorageStatus finalize_key(identity::KeyStorageHandle key, std::uint32_t flags) override;
  identity::KeyStorageStatus export_key(identity::KeyStorageHandle key, std::string_view blob_type,
                                        std::span<std::uint8_t> output, std::uint32_t& size,
                                        std::uint32_t flags) override;
  identity::KeyStorageStatus sign_hash(identity::KeyStorageHandle key, std::span<const std::uint8_t> digest,
                                       std::span<std::uint8_t> output, std::uint32_t& size,
                                       std::uint32_t flags) override;
  identity::KeyStorageStatus free_object(identity::KeyStorageHandle object) override;

  const std::filesystem::path& key_folder() const { return key_folder_; }

 private:
  struct Object;

  identity::KeyStorageHandle add(std::shared_ptr<Object> object);
  std::shared_ptr<Object> find(identity::KeyStorageHandle handle);

  std::filesystem::path key_folder_;
  // The open handles of this storage, like the OS's handle table; each
  // object is used outside the lock, which guards only the table.
  std::mutex mutex_;
  std::map<identity::KeyStorageHandle, std::shared_ptr<Object>> objects_;
  identity::KeyStorageHandle next_handle_ = 1;
};

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share; empty when neither can be found.
std::filesystem::path user_data_folder();

// The storage of the program with this application identifier, in the
// user's data folder: what the services module makes.
std::shared_ptr<identity::KeyStorage> make_openssl_key_storage(std::string_view identifier);

}  // namespace veskor::platform
