// libFuzzer target for the update signature check with the fixed key of the
// fuzz build. The input is a minisign signature file, checked as the
// manifest carries it (Base64) and, raw, as that Base64 text itself. A
// signature that passes must fail for other data, and one that passes for
// two versions binds none.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/encoding.h"
#include "fuzz_check.h"
#include "updates/signature.h"

namespace {

// The installer the signature seeds were made for.
constexpr std::string_view installer = "VESKOR fuzz installer\n";
constexpr std::string_view other_data = "VESKOR fuzz installer\n\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veskor::as_bytes;
  using veskor::fuzz::require;
  using veskor::updates::verify_update_signature;

  const std::string_view file(reinterpret_cast<const char*>(data), size);
  (void)verify_update_signature(as_bytes(installer), file, "1.2.3");

  const std::string signature = veskor::base64_encode(as_bytes(file));
  if (!verify_update_signature(as_bytes(installer), signature, "1.2.3")) return 0;
  require(!verify_update_signature(as_bytes(other_data), signature, "1.2.3"), "a signature passes for other data");
  if (verify_update_signature(as_bytes(installer), signature, "1.2.4")) {
    require(verify_update_signature(as_bytes(installer), signature, "99.0.0-any").has_value(),
            "a signature that binds no version passes for every version");
  }
  return 0;
}
