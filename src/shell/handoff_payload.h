// What a second copy of the program hands to the first: its current directory
// and its command line, as one byte string. Both platforms carry the same bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veskor::shell {

// Message kinds: the one we send, and an older form that is still taken.
inline constexpr std::uint32_t handoff_kind = 1543;
inline constexpr std::uint32_t legacy_handoff_kind = 1542;

struct Handoff {
  std::string directory;
  std::vector<std::string> args;  // the program's path first

  friend bool operator==(const Handoff&, const Handoff&) = default;
};

// The directory, then a NUL before each argument; no terminating NUL. Text
// that is not valid UTF-8 is sent with replacement characters.
std::string encode_handoff(std::string_view directory, std::span<const std::string> args);

// Never fails for the two known kinds: invalid UTF-8 comes out with
// replacement characters. Nothing for any other kind, which is ignored.
std::optional<Handoff> decode_handoff(std::uint64_t kind, std::string_view payload);

}  // namespace veskor::shell
