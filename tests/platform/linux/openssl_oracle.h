// The OpenSSL command-line tool as the judge of our keys and signatures.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/encoding.h"

namespace veskor::testing {

// The SubjectPublicKeyInfo (DER) of a P-256 point X||Y.
Bytes p256_public_key_der(std::span<const std::uint8_t> point);
// An ECDSA signature r||s as the DER SEQUENCE of two INTEGERs.
Bytes ecdsa_signature_der(std::span<const std::uint8_t> r_then_s);

struct Verdict {
  bool verified = false;
  std::string output;
};

// `openssl dgst -sha256 -verify` of `message` against the point.
Verdict openssl_verify(const std::filesystem::path& scratch, std::span<const std::uint8_t> point,
                       std::span<const std::uint8_t> r_then_s, std::string_view message);

// `openssl dgst -sha256` of the bytes, as lowercase hex.
std::string openssl_sha256_hex(const std::filesystem::path& scratch, std::span<const std::uint8_t> bytes);

// The SubjectPublicKeyInfo (DER) that `openssl pkey` derives from a private key file.
Bytes openssl_public_key_of(const std::filesystem::path& scratch, const std::filesystem::path& private_key_file);

}  // namespace veskor::testing
