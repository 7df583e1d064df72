// The key-storage port of the device identity: the seven CNG key storage
// calls the device key needs, with their status codes. Windows maps each one
// to its NCrypt function; other platforms provide a stand-in with the same
// results. Strings are UTF-8 here; the Windows adapter hands them on as UTF-16.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace veskor::identity {

// A provider or key handle (NCRYPT_HANDLE, 64-bit).
using KeyStorageHandle = std::uint64_t;
// A SECURITY_STATUS read as unsigned: 0 is success, anything else failure.
using KeyStorageStatus = std::uint32_t;

inline constexpr KeyStorageStatus status_success = 0;
inline constexpr KeyStorageStatus nte_bad_keyset = 0x80090016;  // no key of that name
inline constexpr KeyStorageStatus nte_exists = 0x8009000F;      // name already taken
inline constexpr KeyStorageStatus nte_bad_data = 0x80090005;
inline constexpr KeyStorageStatus nte_bad_key_state = 0x8009000B;
inline constexpr KeyStorageStatus nte_perm = 0x80090010;  // access denied
inline constexpr KeyStorageStatus nte_fail = 0x80090020;
inline constexpr KeyStorageStatus nte_invalid_handle = 0x80090026;
inline constexpr KeyStorageStatus nte_invalid_parameter = 0x80090027;
inline constexpr KeyStorageStatus nte_buffer_too_small = 0x80090028;
inline constexpr KeyStorageStatus nte_not_supported = 0x80090029;
inline constexpr KeyStorageStatus nte_prov_dll_not_found = 0x8009001E;
inline constexpr KeyStorageStatus nte_device_not_found = 0x80090035;

// NCRYPT_SILENT_FLAG: never show a user interface.
inline constexpr std::uint32_t ncrypt_silent_flag = 0x40;

class KeyStorage {
 public:
  virtual ~KeyStorage() = default;

  // NCryptOpenStorageProvider.
  virtual KeyStorageStatus open_storage_provider(KeyStorageHandle& provider, std::string_view provider_name,
                                                 std::uint32_t flags) = 0;
  // NCryptOpenKey.
  virtual KeyStorageStatus open_key(KeyStorageHandle provider, KeyStorageHandle& key, std::string_view key_name,
                                    std::uint32_t legacy_key_spec, std::uint32_t flags) = 0;
  // NCryptCreatePersistedKey: a key object, persisted only by finalize_key.
  virtual KeyStorageStatus create_persisted_key(KeyStorageHandle provider, KeyStorageHandle& key,
                                                std::string_view algorithm, std::string_view key_name,
                                                std::uint32_t legacy_key_spec, std::uint32_t flags) = 0;
  // NCryptFinalizeKey.
  virtual KeyStorageStatus finalize_key(KeyStorageHandle key, std::uint32_t flags) = 0;
  // NCryptExportKey without an export key or parameters. An empty output
  // (no buffer) asks for the size only; `size` receives the size needed or
  // the length written.
  virtual KeyStorageStatus export_key(KeyStorageHandle key, std::string_view blob_type, std::span<std::uint8_t> output,
                                      std::uint32_t& size, std::uint32_t flags) = 0;
  // NCryptSignHash without padding information; output as for export_key.
  // May take a second on a TPM.
  virtual KeyStorageStatus sign_hash(KeyStorageHandle key, std::span<const std::uint8_t> digest,
                                     std::span<std::uint8_t> output, std::uint32_t& size, std::uint32_t flags) = 0;
  // NCryptFreeObject, for a provider or a key handle.
  virtual KeyStorageStatus free_object(KeyStorageHandle object) = 0;
};

// The platform's key storage; `identifier` is the application identifier,
// which stand-ins use to name the program's per-user folder.
std::shared_ptr<KeyStorage> make_system_key_storage(std::string_view identifier);

}  // namespace veskor::identity
