/*
 * Exports the public half of the device key and turns it into the two texts the site sees. The
 * overload for open handles exports in two calls, one for the size and one for the data, then cuts
 * the point out of the blob. The overload for a store opens the key first and delegates to it.
 */
#include "identity/read_public_key.h"

#include "base/encoding.h"
#include "identity/status_error.h"

namespace veskor::identity {
namespace {

constexpr std::string_view public_blob_type = "ECCPUBLICBLOB";
// BCRYPT_ECCKEY_BLOB: an 8-byte header (magic, key length), then X and Y.
constexpr std::size_t point_offset = 8;
constexpr std::size_t point_size = 64;

DevicePublicKey describe_point(std::span<const std::uint8_t> point) {
  Sha256Digest digest = sha256(point);
  return {base64url_encode(point), hex_lower(std::span(digest).first(8))};
}

}  // namespace

std::expected<DevicePublicKey, std::string> read_public_key(const DeviceKeyHandles& device_key) {
  KeyStorage& storage = device_key.storage();
  std::uint32_t size = 0;
  // The empty output makes this a size query; the blob is allocated from its answer.
  KeyStorageStatus status = storage.export_key(device_key.key(), public_blob_type, {}, size, 0);
  if (status != status_success) return std::unexpected(status_error("Reading the public key", status));

  Bytes blob(size);
  std::uint32_t written = 0;
  status = storage.export_key(device_key.key(), public_blob_type, blob, written, 0);
  if (status != status_success) return std::unexpected(status_error("Reading the public key", status));
  // The header is not examined: the key was asked for as ECDSA_P256.
  if (blob.size() < point_offset + point_size)
    return std::unexpected(std::string("The public key has an unexpected size."));
  return describe_point(std::span(blob).subspan(point_offset, point_size));
}

std::expected<DevicePublicKey, std::string> read_public_key(DeviceKeyStore& store) {
  auto device_key = store.open_device_key();
  if (!device_key) return std::unexpected(device_key.error());
  // The result holds its own text, so it stays valid after device_key releases the handles.
  return read_public_key(*device_key);
}

}  // namespace veskor::identity
