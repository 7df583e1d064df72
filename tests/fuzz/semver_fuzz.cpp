// libFuzzer target for semantic versions: up to three versions separated by
// NUL bytes. A parsed version's canonical text parses to the same version;
// the order is a total order (antisymmetric, transitive) in which only equal
// versions compare equal.
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/semver.h"
#include "fuzz_check.h"

namespace {

using veskor::SemVer;
using veskor::fuzz::require;

std::strong_ordering reversed(std::strong_ordering order) { return 0 <=> order; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<SemVer> versions;
  for (int i = 0; i < 3; ++i) {
    auto nul = text.find('\0');
    auto part = text.substr(0, nul);
    (void)veskor::without_leading_v(part);
    if (auto version = veskor::parse_semver(part)) {
      auto again = veskor::parse_semver(veskor::to_string(*version));
      require(again == version, "a version's canonical text parses to the same version");
      require((*version <=> *version) == 0, "a version equals itself");
      versions.push_back(*version);
    }
    if (nul == std::string_view::npos) break;
    text.remove_prefix(nul + 1);
  }
  for (const SemVer& a : versions) {
    for (const SemVer& b : versions) {
      require((a <=> b) == reversed(b <=> a), "the order is antisymmetric");
      require(((a <=> b) == 0) == (a == b), "only equal versions compare equal");
      for (const SemVer& c : versions) {
        if (a <= b && b <= c) require(a <= c, "the order is transitive");
      }
    }
  }
  return 0;
}
