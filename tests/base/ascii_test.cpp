/*
 * Checks the ASCII classifiers, case folding, hex digit helpers and join against plain character
 * comparisons and hand-written results. Bytes outside ASCII serve as the counter-example
 * throughout: they belong to no class, keep their value when lower-cased, and stay unequal even
 * where they spell the two cases of one letter.
 */
#include "base/ascii.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/join.h"

namespace veskor {
namespace {

TEST(Ascii, ClassesAndCaseCoverOnlyAscii) {
  // The counter is an int because a signed char cannot reach 128, so the loop would not end. The
  // cast turns the negative values into the bytes 0x80 to 0xFF.
  for (int value = -128; value < 128; ++value) {
    const char c = static_cast<char>(value);
    SCOPED_TRACE(value);
    const bool digit = c >= '0' && c <= '9';
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    EXPECT_EQ(is_ascii_digit(c), digit);
    EXPECT_EQ(is_ascii_alpha(c), upper || lower);
    EXPECT_EQ(is_ascii_alphanumeric(c), digit || upper || lower);
    // Adding to a char gives an int, so the comparison is by number: 'Q' is 81, and 81 + 32 = 113
    // is 'q'.
    EXPECT_EQ(ascii_lower(c), upper ? c + ('a' - 'A') : c);
  }
  EXPECT_EQ(ascii_lower(U'\u00C9'), U'\u00C9');
  EXPECT_EQ(ascii_lower(U'Q'), U'q');
  EXPECT_EQ(ascii_lower("HTTPS://\xC3\x89X"), "https://\xC3\x89x");
}

TEST(Ascii, EqualsIgnoringCase) {
  EXPECT_TRUE(equals_ignoring_ascii_case("Accept", "aCCEPT"));
  EXPECT_TRUE(equals_ignoring_ascii_case("", ""));
  EXPECT_FALSE(equals_ignoring_ascii_case("Accept", "Accepts"));
  EXPECT_FALSE(equals_ignoring_ascii_case("\xC3\x89", "\xC3\xA9"));  // only ASCII folds
}

TEST(Ascii, HexDigitsBothWays) {
  for (unsigned value = 0; value < 16; ++value) {
    SCOPED_TRACE(value);
    EXPECT_EQ(hex_value(hex_digit_lower(value)), static_cast<int>(value));
    EXPECT_EQ(hex_value(hex_digit_upper(value)), static_cast<int>(value));
  }
  EXPECT_EQ(hex_digit_lower(0xAB), 'b');  // only the low four bits
  EXPECT_EQ(hex_digit_upper(0x1C), 'C');
  // Most of these sit directly beside an accepted range, such as '/' before '0' and 'G' after 'F',
  // so a bound that is off by one shows here.
  for (char c : std::string_view("gG/:@`\x80 ")) EXPECT_EQ(hex_value(c), -1) << c;
}

TEST(Join, PutsTheSeparatorBetweenEveryPart) {
  struct Case {
    std::vector<std::string> parts;
    std::string_view joined;
  };
  // Empty parts still count: three parts give two separators, so "a", "", "" becomes "a..".
  const Case cases[] = {
      {{}, ""}, {{"a"}, "a"}, {{"rc", "1"}, "rc.1"}, {{"", "b"}, ".b"}, {{"a", "", ""}, "a.."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.joined));
    EXPECT_EQ(join(c.parts, "."), c.joined);
  }
  EXPECT_EQ(join(std::vector<std::string>{"/S", "/UPDATE"}, " "), "/S /UPDATE");
}

}  // namespace
}  // namespace veskor
