#include "base/punycode.h"

#include <gtest/gtest.h>

#include "base/utf8.h"

namespace veskor {
namespace {

TEST(Punycode, Rfc3492SamplesBothWays) {
  struct Case {
    std::string_view unicode;  // UTF-8
    std::string_view encoded;
  };
  // RFC 3492 section 7.1 (A, B, D, L, M, R, S), checked against Python's
  // punycode codec, plus labels with hyphens at the edges.
  const Case cases[] = {
      {"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634\u0639\u0631"
       "\u0628\u064A\u061F",
       "egbpdaj6bu4bxfgehfvwxn"},
      {"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587", "ihqwcrb4cv8a8dqg056pqjye"},
      {"Pro\u010Dprost\u011Bnemluv\u00ED\u010Desky", "Proprostnemluvesky-uyb24dma41a"},
      {"3\u5E74B\u7D44\u91D1\u516B\u5148\u751F", "3B-ww4c5e180e575a65lsy2b"},
      {"\u5B89\u5BA4\u5948\u7F8E\u6075-with-SUPER-MONKEYS", "-with-SUPER-MONKEYS-pc58ag80a8qai00g7n9n"},
      {"Hello-Another-Way-\u305D\u308C\u305E\u308C\u306E\u5834\u6240", "Hello-Another-Way--fc4qua05auwb3674vfr0b"},
      {"\u3072\u3068\u3064\u5C4B\u6839\u306E\u4E0B2", "2-u9tlzr9756bt3uc0v"},
      {"\u00FC", "tda"},
      {"-\u00FC", "--eha"},
      {"a-\u00FC-", "a---ioa"},
      {"\u00FCb--c", "b--c-zra"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoded);
    const auto unicode = utf8_decode(c.unicode);
    ASSERT_TRUE(unicode);
    EXPECT_EQ(punycode_encode(*unicode), std::string(c.encoded));
    const auto decoded = punycode_decode(c.encoded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(utf8_encode(*decoded), c.unicode);
  }
}

TEST(Punycode, DecodingRefusesWhatIsNotPunycode) {
  for (std::string_view bad : {
           "a-!",           // not a digit
           "99999999",      // ends inside a number
           "99999999999a",  // overflows
           "\xC3\xBC-tda",  // non-ASCII before the delimiter
           "99999a",        // U+48A3C1, beyond Unicode
       }) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(punycode_decode(bad));
  }
}

}  // namespace
}  // namespace veskor
