/*
 * Keeps P-256 key pairs in files and offers them through numeric handles and status codes. A
 * caller opens a provider, then either opens a stored key or creates one and finalizes it, which
 * writes the file; only finalized keys can be exported or used to sign. Each handle leads to a
 * shared Object in a map guarded by a mutex. The helpers turn OpenSSL's big numbers and DER
 * signatures into the fixed-width layouts that callers receive.
 */
#include "platform/linux/openssl_key_storage.h"

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/err.h>

#include <array>
#include <vector>

#include "base/environment.h"
#include "platform/linux/private_key_file.h"

namespace veskor::platform {

using identity::KeyStorageHandle;
using identity::KeyStorageStatus;

namespace {

constexpr std::string_view platform_provider = "Microsoft Platform Crypto Provider";
constexpr std::string_view software_provider = "Microsoft Software Key Storage Provider";
constexpr std::string_view ecdsa_p256 = "ECDSA_P256";
constexpr std::string_view ecc_public_blob = "ECCPUBLICBLOB";

// BCRYPT_ECCKEY_BLOB of a P-256 public key: magic "ECS1", key length 32, X, Y.
constexpr std::uint32_t ecdsa_p256_public_magic = 0x31534345;
constexpr std::uint32_t coordinate_size = 32;
// Two 4-byte header fields and two coordinates: 8 + 2 * 32 = 72 bytes.
constexpr std::uint32_t public_blob_size = 8 + 2 * coordinate_size;
constexpr std::uint32_t signature_size = 2 * coordinate_size;  // r then s

// The identifier becomes exactly one path component, so "a/b" and ".." are refused; an embedded
// zero byte would cut the path short at the system call.
bool is_folder_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// Lowest byte first: 0x31534345 is stored as 45 43 53 31, which reads "ECS1".
void put_le32(std::span<std::uint8_t> out, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool put_coordinate(EVP_PKEY* key, const char* name, std::span<std::uint8_t> out) {
  // Starting from null makes OpenSSL allocate the number, which then belongs to the caller and is
  // handed to BignumPtr.
  BIGNUM* raw = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &raw) != 1) return false;
  BignumPtr value(raw);
  // Pads with leading zeros to the full width, so a coordinate that needs only 31 bytes still
  // fills 32. A number too large for the span returns -1 and fails the comparison.
  return BN_bn2binpad(value.get(), out.data(), static_cast<int>(out.size())) == static_cast<int>(out.size());
}

bool put_signature_part(const BIGNUM* value, std::span<std::uint8_t> out) {
  return BN_bn2binpad(value, out.data(), static_cast<int>(out.size())) == static_cast<int>(out.size());
}

// ECDSA over the given digest, as r||s of 32 bytes each.
bool sign_p256(EVP_PKEY* key, std::span<const std::uint8_t> digest, std::span<std::uint8_t> out) {
  EvpPkeyCtxPtr context(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  if (!context || EVP_PKEY_sign_init(context.get()) != 1) return false;
  std::size_t der_size = 0;
  // With no buffer this call only reports the largest possible DER size; the second call lowers
  // der_size to the length actually written, which the parser needs.
  if (EVP_PKEY_sign(context.get(), nullptr, &der_size, digest.data(), digest.size()) != 1) return false;
  std::vector<unsigned char> der(der_size);
  if (EVP_PKEY_sign(context.get(), der.data(), &der_size, digest.data(), digest.size()) != 1) return false;
  // The parser advances the pointer it is given, so it gets a copy.
  const unsigned char* cursor = der.data();
  EcdsaSigPtr signature(d2i_ECDSA_SIG(nullptr, &cursor, static_cast<long>(der_size)));
  if (!signature) return false;
  // Both numbers stay owned by the signature and must not be freed here.
  const BIGNUM* r = nullptr;
  const BIGNUM* s = nullptr;
  ECDSA_SIG_get0(signature.get(), &r, &s);
  return put_signature_part(r, out.first(coordinate_size)) && put_signature_part(s, out.subspan(coordinate_size));
}

KeyStorageStatus status_of(KeyFileError error) {
  switch (error) {
    case KeyFileError::Missing:
      return identity::nte_bad_keyset;
    case KeyFileError::Taken:
      return identity::nte_exists;
    case KeyFileError::Malformed:
      return identity::nte_bad_data;
    case KeyFileError::NotPrivate:
      return identity::nte_perm;
    case KeyFileError::Failed:
      return identity::nte_fail;
  }
  // Reached only by a value outside the enumerators; with no default case, compilers can warn when
  // a new error is left unmapped.
  return identity::nte_fail;
}

}  // namespace

// A provider (its key folder) or a key (its file and key pair). The private
// key stays in here: only the public blob and signatures leave.
struct OpenSslKeyStorage::Object {
  // Tells the two kinds of handle apart, so a key passed as a provider, or the reverse, is refused
  // as invalid.
  bool is_key = false;
  std::filesystem::path path;
  EvpPkeyPtr key;
  // False from creation until the file is written; a key read from its file starts out true.
  bool finalized = false;
};

OpenSslKeyStorage::OpenSslKeyStorage(const std::filesystem::path& data_folder, std::string_view identifier) {
  // Otherwise the key folder stays empty, and opening the provider reports the failure, since a
  // constructor has no status to return.
  if (!data_folder.empty() && is_folder_name(identifier)) key_folder_ = data_folder / identifier / "keys";
}

OpenSslKeyStorage::~OpenSslKeyStorage() = default;

KeyStorageHandle OpenSslKeyStorage::add(std::shared_ptr<Object> object) {
  std::lock_guard lock(mutex_);
  KeyStorageHandle handle = next_handle_++;
  objects_.emplace(handle, std::move(object));
  return handle;
}

// Returns a shared owner, so a call already at work keeps its object even if free_object erases
// the handle meanwhile.
std::shared_ptr<OpenSslKeyStorage::Object> OpenSslKeyStorage::find(KeyStorageHandle handle) {
  std::lock_guard lock(mutex_);
  auto found = objects_.find(handle);
  return found == objects_.end() ? nullptr : found->second;
}

KeyStorageStatus OpenSslKeyStorage::open_storage_provider(KeyStorageHandle& provider, std::string_view provider_name,
                                                          std::uint32_t) {
  // There is no TPM behind this stand-in.
  if (provider_name == platform_provider) return identity::nte_device_not_found;
  if (provider_name != software_provider) return identity::nte_prov_dll_not_found;
  if (key_folder_.empty()) return identity::nte_fail;
  auto object = std::make_shared<Object>();
  object->path = key_folder_;
  provider = add(std::move(object));
  return identity::status_success;
}

KeyStorageStatus OpenSslKeyStorage::open_key(KeyStorageHandle provider, KeyStorageHandle& key,
                                             std::string_view key_name, std::uint32_t, std::uint32_t) {
  auto owner = find(provider);
  if (!owner || owner->is_key) return identity::nte_invalid_handle;
  auto file = key_file_path(owner->path, key_name);
  if (!file) return identity::nte_invalid_parameter;
  auto pair = read_key_file(*file);
  if (!pair) return status_of(pair.error());
  auto object = std::make_shared<Object>();
  object->is_key = true;
  object->path = *file;
  object->key = std::move(*pair);
  // The pair came from its file, so finalizing it again is refused.
  object->finalized = true;
  // The caller's handle is assigned only once everything has succeeded; the earlier returns leave
  // it untouched.
  key = add(std::move(object));
  return identity::status_success;
}

KeyStorageStatus OpenSslKeyStorage::create_persisted_key(KeyStorageHandle provider, KeyStorageHandle& key,
                                                         std::string_view algorithm, std::string_view key_name,
                                                         std::uint32_t, std::uint32_t) {
  auto owner = find(provider);
  if (!owner || owner->is_key) return identity::nte_invalid_handle;
  if (algorithm != ecdsa_p256) return identity::nte_not_supported;
  auto file = key_file_path(owner->path, key_name);
  if (!file) return identity::nte_invalid_parameter;
  EvpPkeyPtr pair(EVP_EC_gen(SN_X9_62_prime256v1));
  // Empties this thread's OpenSSL error queue, so leftovers are not mistaken for the failure of a
  // later call.
  ERR_clear_error();
  if (!pair) return identity::nte_fail;
  auto object = std::make_shared<Object>();
  object->is_key = true;
  object->path = *file;
  object->key = std::move(pair);
  // The pair exists only in memory until finalize_key; freeing the handle before then loses it.
  key = add(std::move(object));
  return identity::status_success;
}

KeyStorageStatus OpenSslKeyStorage::finalize_key(KeyStorageHandle key, std::uint32_t) {
  auto object = find(key);
  if (!object || !object->is_key) return identity::nte_invalid_handle;
  if (object->finalized) return identity::nte_bad_key_state;
  if (auto written = write_key_file(object->path, object->key.get()); !written) return status_of(written.error());
  // Set only after a successful write, so a failed finalize_key can be tried again on the same
  // handle.
  object->finalized = true;
  return identity::status_success;
}

KeyStorageStatus OpenSslKeyStorage::export_key(KeyStorageHandle key, std::string_view blob_type,
                                               std::span<std::uint8_t> output, std::uint32_t& size, std::uint32_t) {
  auto object = find(key);
  if (!object || !object->is_key) return identity::nte_invalid_handle;
  if (!object->finalized) return identity::nte_bad_key_state;
  if (blob_type != ecc_public_blob) return identity::nte_not_supported;
  // Set before the buffer is looked at, so an empty output serves as a size query and a too small
  // one still learns the 72 bytes needed.
  size = public_blob_size;
  if (output.empty()) return identity::status_success;
  if (output.size() < public_blob_size) return identity::nte_buffer_too_small;

  // Built in a local array so that a failed coordinate leaves the caller's buffer unchanged. The
  // magic is at 0, the key length at 4, X at 8 and Y at 40.
  std::array<std::uint8_t, public_blob_size> blob{};
  put_le32(std::span(blob).subspan(0, 4), ecdsa_p256_public_magic);
  put_le32(std::span(blob).subspan(4, 4), coordinate_size);
  bool exported = put_coordinate(object->key.get(), OSSL_PKEY_PARAM_EC_PUB_X, std::span(blob).subspan(8, 32)) &&
                  put_coordinate(object->key.get(), OSSL_PKEY_PARAM_EC_PUB_Y, std::span(blob).subspan(40, 32));
  ERR_clear_error();
  if (!exported) return identity::nte_fail;
  std::copy(blob.begin(), blob.end(), output.begin());
  return identity::status_success;
}

KeyStorageStatus OpenSslKeyStorage::sign_hash(KeyStorageHandle key, std::span<const std::uint8_t> digest,
                                              std::span<std::uint8_t> output, std::uint32_t& size, std::uint32_t) {
  auto object = find(key);
  if (!object || !object->is_key) return identity::nte_invalid_handle;
  if (!object->finalized) return identity::nte_bad_key_state;
  if (digest.empty()) return identity::nte_invalid_parameter;
  // Follows the same size query as export_key, here with 64 bytes; the checks on the key and the
  // digest still come first.
  size = signature_size;
  if (output.empty()) return identity::status_success;
  if (output.size() < signature_size) return identity::nte_buffer_too_small;
  bool signed_ok = sign_p256(object->key.get(), digest, output.first(signature_size));
  ERR_clear_error();
  return signed_ok ? identity::status_success : identity::nte_fail;
}

// Drops the map's share only: a finalized key's file remains on disk. Keys hold their own path, so
// they outlive the handle of their provider, and a second free reports an invalid handle.
KeyStorageStatus OpenSslKeyStorage::free_object(KeyStorageHandle object) {
  std::lock_guard lock(mutex_);
  return objects_.erase(object) == 1 ? identity::status_success : identity::nte_invalid_handle;
}

std::filesystem::path user_data_folder() {
  // A relative or empty XDG_DATA_HOME is ignored in favour of HOME, giving for example
  // /home/user/.local/share. With neither usable the result is empty, which the OpenSslKeyStorage
  // constructor accepts.
  if (auto data_home = env_var("XDG_DATA_HOME"); data_home && std::filesystem::path(*data_home).is_absolute()) {
    return *data_home;
  }
  if (auto home = env_var("HOME"); home && !home->empty()) return std::filesystem::path(*home) / ".local" / "share";
  return {};
}

std::shared_ptr<identity::KeyStorage> make_openssl_key_storage(std::string_view identifier) {
  return std::make_shared<OpenSslKeyStorage>(user_data_folder(), identifier);
}

}  // namespace veskor::platform
