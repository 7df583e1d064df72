#include "shell/handoff_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace veskor::shell {
namespace {

TEST(HandoffFrame, HeaderIsKindThenLengthLittleEndian) {
  struct Case {
    std::uint64_t kind;
    std::size_t size;
    HandoffHeaderBytes bytes;
  };
  const Case cases[] = {
      {1543, 0, {0x07, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {1542, 0x2A, {0x06, 0x06, 0, 0, 0, 0, 0, 0, 0x2A, 0, 0, 0}},
      {0x0102030405060708, max_handoff_payload, {8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0x10, 0}},
      {~std::uint64_t{0}, 0x0ABCDE, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xDE, 0xBC, 0x0A, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.size));
    EXPECT_EQ(encode_handoff_header(c.kind, c.size), c.bytes);
    EXPECT_EQ(decode_handoff_header(c.bytes), (HandoffHeader{c.kind, static_cast<std::uint32_t>(c.size)}));
  }
}

TEST(HandoffFrame, RefusesPayloadsOverTheLimit) {
  EXPECT_EQ(encode_handoff_header(1543, max_handoff_payload + 1), std::nullopt);
  // Lengths the four bytes cannot hold are refused too, not cut down.
  EXPECT_EQ(encode_handoff_header(1543, std::size_t{1} << 32), std::nullopt);
  const HandoffHeaderBytes over_limit{0x07, 0x06, 0, 0, 0, 0, 0, 0, 0x01, 0x00, 0x10, 0x00};
  EXPECT_EQ(decode_handoff_header(over_limit), std::nullopt);
  const HandoffHeaderBytes largest{0x07, 0x06, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(decode_handoff_header(largest), std::nullopt);
}

}  // namespace
}  // namespace veskor::shell
