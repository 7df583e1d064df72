// libFuzzer target for the second-launch hand-off, as both transports
// deliver it: the input read as a Unix-socket stream (header, then the
// payload it announces) and as a WM_COPYDATA message (its first 8 bytes the
// kind, the rest the payload). A decoded hand-off is valid text, and
// encoding it again decodes to the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "fuzz_check.h"
#include "shell/handoff_frame.h"
#include "shell/handoff_payload.h"

namespace {

using namespace veskor::shell;
using veskor::fuzz::require;

void check_decoded(std::uint64_t kind, std::string_view payload) {
  std::optional<Handoff> handoff = decode_handoff(kind, payload);
  require(handoff.has_value() == (kind == handoff_kind || kind == legacy_handoff_kind),
          "the two known kinds always decode, no other kind does");
  if (!handoff) return;
  require(veskor::utf8_decode(handoff->directory).has_value(), "the directory is valid UTF-8");
  for (const std::string& arg : handoff->args)
    require(veskor::utf8_decode(arg).has_value(), "an argument is valid UTF-8");
  require(decode_handoff(handoff_kind, encode_handoff(handoff->directory, handoff->args)) == handoff,
          "decode(encode(hand-off)) is the hand-off");
}

std::uint64_t little_endian(std::span<const std::uint8_t> bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // Both known kinds over the whole input.
  check_decoded(handoff_kind, text);
  check_decoded(legacy_handoff_kind, text);

  if (size >= handoff_header_size) {
    HandoffHeaderBytes bytes{};
    std::ranges::copy(input.first<handoff_header_size>(), bytes.begin());
    if (auto header = decode_handoff_header(bytes)) {
      require(encode_handoff_header(header->kind, header->size) == bytes,
              "a header encodes to the bytes it was read from");
      // The first copy takes the message only once all announced bytes came.
      const std::string_view rest = text.substr(handoff_header_size);
      if (rest.size() >= header->size) check_decoded(header->kind, rest.substr(0, header->size));
    }
  }
  if (size >= 8) check_decoded(little_endian(input.first<8>()), text.substr(8));
  return 0;
}
