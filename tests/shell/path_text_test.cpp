#include "shell/path_text.h"

#include <gtest/gtest.h>

namespace veskor::shell {
namespace {

TEST(PathText, Utf16ReplacesEachUnpairedSurrogate) {
  struct Case {
    std::u16string_view input;
    std::string_view output;
  };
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
  }
}

TEST(PathText, NamesThatAreNoUnicodeGetReplacementCharacters) {
#ifdef _WIN32
  std::filesystem::path odd(std::wstring{L'C', L':', L'\\', L'a', static_cast<wchar_t>(0xD800), L'-', L'b'});
  EXPECT_EQ(path_text(odd), "C:\\a\xEF\xBF\xBD-b");
  EXPECT_EQ(path_text(std::filesystem::path(L"C:\\caf\u00e9")), "C:\\caf\xC3\xA9");
#else
  EXPECT_EQ(path_text("/home/a\xFF-b"), "/home/a\xEF\xBF\xBD-b");
  EXPECT_EQ(path_text("/home/caf\xC3\xA9"), "/home/caf\xC3\xA9");
#endif
}

}  // namespace
}  // namespace veskor::shell
