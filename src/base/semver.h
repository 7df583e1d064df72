// Semantic Versioning 2.0.0: strict parsing, canonical text and the order
// the update check decides by.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veskor {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;
  std::vector<std::string> build;

  friend bool operator==(const SemVer&, const SemVer&) = default;
};

// Nothing unless the whole text is one version: no leading "v", no spaces,
// no leading zeros in numbers or numeric pre-release identifiers.
std::optional<SemVer> parse_semver(std::string_view text);

// The text after its leading "v" characters, as manifests and signatures
// write versions ("v1.2.3"); every leading "v" goes, not just one.
std::string_view without_leading_v(std::string_view text);

// "1.2.3-rc.1+build.5"
std::string to_string(const SemVer& version);

// Precedence, then build metadata as the last tie-break (identifier by
// identifier, compared like pre-release identifiers), so that two versions
// compare equal only when their canonical texts are equal.
std::strong_ordering operator<=>(const SemVer& a, const SemVer& b);

}  // namespace veskor
