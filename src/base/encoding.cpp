/*
 * Converts between bytes and text over libsodium. Both Base64 forms share one encoder and one
 * decoder and differ only in the variant passed, which sets the alphabet and the padding.
 */
#include "base/encoding.h"

#include <sodium.h>

#include "base/ascii.h"

namespace veskor {
namespace {

std::string encode(std::span<const std::uint8_t> data, int variant) {
  // The length given by libsodium counts the terminating NUL, so 3 bytes need 5 characters here
  // and leave 4.
  std::string out(sodium_base64_encoded_len(data.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), data.data(), data.size(), variant);
  out.resize(out.size() - 1);  // the encoder's terminating NUL
  return out;
}

std::optional<Bytes> decode(std::string_view text, int variant) {
  // Room for 3 bytes per full group of four, plus 3 for a partial group: 6 unpadded characters
  // reserve 6 bytes and fill 4.
  Bytes out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, the decoder stops at a foreign character without failing, so the end
  // must be compared too.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end, variant) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

}  // namespace

// The span borrows the text's memory and must not outlive it.
std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string base64_encode(std::span<const std::uint8_t> data) { return encode(data, sodium_base64_VARIANT_ORIGINAL); }

std::optional<Bytes> base64_decode(std::string_view text) { return decode(text, sodium_base64_VARIANT_ORIGINAL); }

std::string base64url_encode(std::span<const std::uint8_t> data) {
  return encode(data, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

std::optional<Bytes> base64url_decode(std::string_view text) {
  return decode(text, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

std::string hex_lower(std::span<const std::uint8_t> data) {
  std::string out;
  out.reserve(data.size() * 2);
  for (std::uint8_t byte : data) {
    out.push_back(hex_digit_lower(byte >> 4));
    // hex_digit_lower masks the high bits itself: 0xAB gives "a", then "b".
    out.push_back(hex_digit_lower(byte));
  }
  return out;
}

Sha256Digest sha256(std::span<const std::uint8_t> data) {
  Sha256Digest digest{};
  crypto_hash_sha256(digest.data(), data.data(), data.size());
  return digest;
}

}  // namespace veskor
