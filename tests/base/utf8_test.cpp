/*
 * Checks the replacing and the strict decoder against the same rows, then encodes and decodes code
 * points at the edges of the UTF-8 lengths.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace veskor {
namespace {

// A truncated sequence ends where the next lead byte starts, so E2 82 E2 82 AC gives one
// replacement and then an intact euro sign.
TEST(Utf8, SanitizeReplacesEachMaximalIllFormedSubpart) {
  struct Case {
    std::string_view input, output;
  };
  // The WHATWG Encoding Standard's decoder: one U+FFFD per maximal subpart.
  const Case cases[] = {
      {"abc", "abc"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xFF", "\xEF\xBF\xBD"},
      {"\xC3", "\xEF\xBF\xBD"},
      {"\xC3"
       "a",
       "\xEF\xBF\xBD"
       "a"},
      {"\xE2\x82", "\xEF\xBF\xBD"},
      {"\xF0\x9F\x98", "\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // a surrogate
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // > U+10FFFF
      {"\xE2\x82\xE2\x82\xAC", "\xEF\xBF\xBD\xE2\x82\xAC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    EXPECT_EQ(utf8_sanitize(c.input), c.output);
    // Unchanged text stands for well-formed input here, which holds as long as no row contains a
    // sequence that sanitizing would alter without being ill-formed.
    EXPECT_EQ(utf8_decode(c.input).has_value(), c.input == c.output);
  }
}

TEST(Utf8, EncodeAndDecodeRoundTrip) {
  // The neighbours 7F and 80, 7FF and 800, FFFF and 10000 are where the encoding grows by a byte;
  // 10FFFF is the last code point.
  const std::u32string text = {U'a', 0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF};
  const std::string encoded = utf8_encode(text);
  EXPECT_EQ(encoded, "a\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF");
  EXPECT_EQ(utf8_decode(encoded), text);
  EXPECT_TRUE(is_ascii("plain \x7F"));
  EXPECT_FALSE(is_ascii("caf\xC3\xA9"));
}

}  // namespace
}  // namespace veskor
