/*
 * Checks conversion between UTF-16 and UTF-8 in both directions. Each row goes through the
 * replacing function and its strict twin, which has to return nothing exactly where the other had
 * to replace something.
 */
#include "base/utf16.h"

#include <gtest/gtest.h>

namespace veskor {
namespace {

TEST(Utf16, ToUtf8ReplacesEachUnpairedSurrogate) {
  struct Case {
    std::u16string_view input;
    std::string_view output;
  };
  // In D83D D83D DE00 the first unit has no low surrogate after it and is replaced alone; the
  // second still pairs up to U+1F600.
  const Case cases[] = {
      {u"", ""},
      {u"C:\\Users\\caf\u00e9", "C:\\Users\\caf\xC3\xA9"},
      {u"\u20ac", "\xE2\x82\xAC"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {u"a\xD800-b", "a\xEF\xBF\xBD-b"},
      {u"a\xDC00-b", "a\xEF\xBF\xBD-b"},
      {u"\xD800", "\xEF\xBF\xBD"},
      {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // a pair in the wrong order
      {u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {u"\xFFFF\xFFFD", "\xEF\xBF\xBF\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.output)));
    EXPECT_EQ(utf16_to_utf8(c.input), c.output);
    // A U+FFFD in the output counts as a replacement only if the input had none, so the row that
    // carries FFFD itself must pass the strict function. A new row should not mix a real FFFD with
    // an unpaired surrogate.
    const bool replaced =
        c.input.find(u'\xFFFD') == std::u16string_view::npos && c.output.find("\xEF\xBF\xBD") != std::string_view::npos;
    EXPECT_EQ(utf16_to_utf8_strict(c.input).has_value(), !replaced);
  }
}

TEST(Utf16, FromUtf8ReplacesWhatUtf8SanitizeReplaces) {
  struct Case {
    std::string_view input;
    std::u16string_view output;
    bool well_formed;
  };
  const Case cases[] = {
      {"", u"", true},
      {"caf\xC3\xA9", u"caf\u00e9", true},
      {"\xE2\x82\xAC", u"\u20ac", true},
      {"\xF0\x9F\x98\x80", u"\U0001F600", true},  // a surrogate pair
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF", true},
      {"\xEF\xBF\xBD", u"\xFFFD", true},
      {"a\xFF-b", u"a\xFFFD-b", false},
      {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD", false},  // an encoded surrogate
      {"\xF0\x9F\x98", u"\xFFFD", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.input)));
    EXPECT_EQ(utf8_to_utf16(c.input), c.output);
    const auto strict = utf8_to_utf16_strict(c.input);
    EXPECT_EQ(strict.has_value(), c.well_formed);
    if (strict) {
      EXPECT_EQ(*strict, c.output);
    }
    if (c.well_formed) {
      // Only well-formed rows can go back, since a replaced byte is lost.
      EXPECT_EQ(utf16_to_utf8(c.output), c.input);
    }
  }
}

}  // namespace
}  // namespace veskor
