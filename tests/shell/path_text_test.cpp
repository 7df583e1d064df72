/*
 * Checks that path_text gives UTF-8 on either platform, with U+FFFD (EF BF BD) in place of
 * whatever does not decode.
 */
#include "shell/path_text.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace veskor::shell {
namespace {

TEST(PathText, NamesThatAreNoUnicodeGetReplacementCharacters) {
#ifdef _WIN32
  // A lone high surrogate has no UTF-8 form.
  std::filesystem::path odd(std::wstring{L'C', L':', L'\\', L'a', static_cast<wchar_t>(0xD800), L'-', L'b'});
  EXPECT_EQ(path_text(odd), "C:\\a\xEF\xBF\xBD-b");
  EXPECT_EQ(path_text(std::filesystem::path(L"C:\\caf\u00e9")), "C:\\caf\xC3\xA9");
#else
  // The hyphen ends the hex escape; a "b" directly after it would be read as another digit.
  EXPECT_EQ(path_text("/home/a\xFF-b"), "/home/a\xEF\xBF\xBD-b");
  EXPECT_EQ(path_text("/home/caf\xC3\xA9"), "/home/caf\xC3\xA9");
#endif
}

}  // namespace
}  // namespace veskor::shell
