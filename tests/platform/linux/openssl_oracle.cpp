#include "openssl_oracle.h"

#include <algorithm>

#include "child_process.h"

namespace veskor::testing {
namespace {

// SEQUENCE { SEQUENCE { id-ecPublicKey, prime256v1 }, BIT STRING { 04 X Y } }
constexpr std::uint8_t p256_spki_prefix[] = {0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2a, 0x86, 0x48,
                                             0xce, 0x3d, 0x02, 0x01, 0x06, 0x08, 0x2a, 0x86, 0x48,
                                             0xce, 0x3d, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00, 0x04};

Bytes der_integer(std::span<const std::uint8_t> magnitude) {
  auto first = std::find_if(magnitude.begin(), magnitude.end(), [](std::uint8_t b) { return b != 0; });
  Bytes value(first, magnitude.end());
  if (value.empty() || (value[0] & 0x80)) value.insert(value.begin(), 0);
  Bytes out = {0x02, static_cast<std::uint8_t>(value.size())};
  out.insert(out.end(), value.begin(), value.end());
  return out;
}

std::filesystem::path write_bytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
  write_file(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return file;
}

}  // namespace

Bytes p256_public_key_der(std::span<const std::uint8_t> point) {
  Bytes der(std::begin(p256_spki_prefix), std::end(p256_spki_prefix));
  der.insert(der.end(), point.begin(), point.end());
  return der;
}

Bytes ecdsa_signature_der(std::span<const std::uint8_t> r_then_s) {
  std::size_t half = r_then_s.size() / 2;
  Bytes body = der_integer(r_then_s.first(half));
  Bytes s = der_integer(r_then_s.subspan(half));
  body.insert(body.end(), s.begin(), s.end());
  Bytes out = {0x30, static_cast<std::uint8_t>(body.size())};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Verdict openssl_verify(const std::filesystem::path& scratch, std::span<const std::uint8_t> point,
                       std::span<const std::uint8_t> r_then_s, std::string_view message) {
  auto key = write_bytes(scratch / "public.der", p256_public_key_der(point));
  auto signature = write_bytes(scratch / "signature.der", ecdsa_signature_der(r_then_s));
  auto signed_bytes = write_bytes(scratch / "message.bin", as_bytes(message));
  auto result = run_program({"openssl", "dgst", "-sha256", "-verify", key.string(), "-keyform", "DER", "-signature",
                             signature.string(), signed_bytes.string()},
                            scratch);
  return {result.exit_code == 0 && result.output.find("Verified OK") != std::string::npos, result.output};
}

std::string openssl_sha256_hex(const std::filesystem::path& scratch, std::span<const std::uint8_t> bytes) {
  auto input = write_bytes(scratch / "digest-input.bin", bytes);
  auto result = run_program({"openssl", "dgst", "-sha256", "-r", input.string()}, scratch);
  // "<hex> *<file>"
  return result.output.substr(0, result.output.find(' '));
}

Bytes openssl_public_key_of(const std::filesystem::path& scratch, const std::filesystem::path& private_key_file) {
  auto output = scratch / "derived-public.der";
  run_program(
      {"openssl", "pkey", "-in", private_key_file.string(), "-pubout", "-outform", "DER", "-out", output.string()},
      scratch);
  std::string der = read_file(output);
  return Bytes(der.begin(), der.end());
}

}  // namespace veskor::testing
