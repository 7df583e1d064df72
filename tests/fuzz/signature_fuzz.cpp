// libFuzzer target for the update signature check with the fixed key of the
// fuzz build. The input is a minisign signature file, checked as the
// manifest carries it (Base64) and, raw, as that Base64 text itself. A
// signature that passes must fail for other data, and one that passes for
// two versions binds none; the data given in pieces gets the verdict of the
// data given whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/encoding.h"
#include "build_config.h"
#include "fuzz_check.h"
#include "updates/signature.h"

namespace {

// The installer the signature seeds were made for.
constexpr std::string_view installer = "VESKOR fuzz installer\n";
constexpr std::string_view other_data = "VESKOR fuzz installer\n\n";

// The installer in pieces of `piece` bytes through update(), its last
// `tail` bytes through finish(), as the download and the hand-off give it.
std::expected<void, std::string> verify_in_pieces(std::string_view signature, std::size_t piece, std::size_t tail) {
  auto check = veskor::updates::SignatureCheck::start(signature, "1.2.3", veskor::config::updater_pubkey);
  if (!check) return std::unexpected(check.error());
  auto bytes = veskor::as_bytes(installer);
  auto head = bytes.first(bytes.size() - tail);
  for (std::size_t at = 0; at < head.size(); at += piece) {
    check->update(head.subspan(at, std::min(piece, head.size() - at)));
  }
  return std::move(*check).finish(bytes.last(tail));
}

// Whole and in pieces, the same verdict and the same error.
void require_same_in_pieces(std::string_view signature, std::size_t size) {
  auto whole = veskor::updates::verify_update_signature(veskor::as_bytes(installer), signature, "1.2.3");
  auto pieces = verify_in_pieces(signature, 1 + size % 5, size % (installer.size() + 1));
  veskor::fuzz::require(whole.has_value() == pieces.has_value() && (whole || whole.error() == pieces.error()),
                        "the data in pieces gets another verdict than the data whole");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veskor::as_bytes;
  using veskor::fuzz::require;
  using veskor::updates::verify_update_signature;

  const std::string_view file(reinterpret_cast<const char*>(data), size);
  require_same_in_pieces(file, size);

  const std::string signature = veskor::base64_encode(as_bytes(file));
  require_same_in_pieces(signature, size);
  if (!verify_update_signature(as_bytes(installer), signature, "1.2.3")) return 0;
  require(!verify_update_signature(as_bytes(other_data), signature, "1.2.3"), "a signature passes for other data");
  if (verify_update_signature(as_bytes(installer), signature, "1.2.4")) {
    require(verify_update_signature(as_bytes(installer), signature, "99.0.0-any").has_value(),
            "a signature that binds no version passes for every version");
  }
  return 0;
}
