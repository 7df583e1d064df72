/*
 * Writes and reads the hand-off header with shifts, so the bytes do not depend on the machine's
 * own order; both directions refuse a size over the limit.
 */
#include "shell/handoff_frame.h"

namespace veskor::shell {

std::optional<HandoffHeaderBytes> encode_handoff_header(std::uint64_t kind, std::size_t payload_size) {
  if (payload_size > max_handoff_payload) return std::nullopt;
  HandoffHeaderBytes header{};
  for (std::size_t i = 0; i < 8; ++i) header[i] = static_cast<std::uint8_t>(kind >> (8 * i));
  // The limit keeps the size within four bytes: 300 becomes 44, 1, 0, 0.
  for (std::size_t i = 0; i < 4; ++i) header[8 + i] = static_cast<std::uint8_t>(payload_size >> (8 * i));
  return header;
}

std::optional<HandoffHeader> decode_handoff_header(std::span<const std::uint8_t, handoff_header_size> bytes) {
  HandoffHeader header;
  for (std::size_t i = 8; i-- > 0;) header.kind = header.kind << 8 | bytes[i];
  for (std::size_t i = 12; i-- > 8;) header.size = header.size << 8 | bytes[i];
  if (header.size > max_handoff_payload) return std::nullopt;
  return header;
}

}  // namespace veskor::shell
