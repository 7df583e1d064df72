/*
 * Checks the conversions between UTF-8 and UTF-16 both ways: malformed input becomes U+FFFD, or is
 * refused by the strict forms.
 */
#include "platform/windows/base/wide_text.h"

#include <gtest/gtest.h>

namespace veskor {
namespace {

TEST(WideText, IsUtf16) {
  EXPECT_EQ(to_wide("caf\xC3\xA9 \xF0\x9F\x98\x80"), L"caf\u00e9 \U0001F600");
  EXPECT_EQ(from_wide(L"caf\u00e9 \U0001F600"), "caf\xC3\xA9 \xF0\x9F\x98\x80");
  const std::wstring unpaired{L'a', static_cast<wchar_t>(0xD800)};
  // EF BF BD is U+FFFD in UTF-8.
  EXPECT_EQ(from_wide(unpaired), "a\xEF\xBF\xBD");
  EXPECT_FALSE(from_wide_strict(unpaired));
  EXPECT_EQ(to_wide("a\xFF"), L"a\uFFFD");
  EXPECT_FALSE(to_wide_strict("a\xFF"));
  EXPECT_EQ(to_wide_strict("a"), L"a");
}

}  // namespace
}  // namespace veskor
