// How the Linux socket frames one hand-off message: the kind (8 bytes) and
// the payload length (4 bytes), both little-endian, then the payload.
// (WM_COPYDATA carries kind and length in its own fields.)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace veskor::shell {

inline constexpr std::size_t handoff_header_size = 12;
// A command line is far smaller; a header that announces more is refused
// before any of its payload is read.
inline constexpr std::size_t max_handoff_payload = 1 << 20;

using HandoffHeaderBytes = std::array<std::uint8_t, handoff_header_size>;

struct HandoffHeader {
  std::uint64_t kind = 0;
  std::uint32_t size = 0;

  friend bool operator==(const HandoffHeader&, const HandoffHeader&) = default;
};

// Nothing when the payload is over the limit.
std::optional<HandoffHeaderBytes> encode_handoff_header(std::uint64_t kind, std::size_t payload_size);

// Nothing when the announced payload is over the limit.
std::optional<HandoffHeader> decode_handoff_header(std::span<const std::uint8_t, handoff_header_size> bytes);

}  // namespace veskor::shell
