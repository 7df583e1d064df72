#include "webshell/opener_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/url.h"

namespace veskor::webshell {
namespace {

TEST(OpenerAddress, EscapesWhatACommandLineWouldSplitOrReadAndKeepsTheRest) {
  struct Case {
    std::string address;
    std::string opened;
  };
  const Case cases[] = {
      {"mailto:a\"b", "mailto:a%22b"},
      {"mailto:someone@example.org", "mailto:someone@example.org"},
      {"tel:+15555550100", "tel:+15555550100"},
      {"https://example.org/path?q=1#f", "https://example.org/path?q=1#f"},
      {"mailto:a\" \"--x", "mailto:a%22%20%22--x"},
      {"tel:1\\2", "tel:1%5C2"},
      {"mailto:<a>^`|b", "mailto:%3Ca%3E%5E%60%7Cb"},
      {std::string("mailto:a\0b", 10), "mailto:a%00b"},
      {"mailto:a\tb\r\nc\x1f\x7f", "mailto:a%09b%0D%0Ac%1F%7F"},
      // Escapes already made stay as they are, and so does a lone '%'.
      {"mailto:a%22b%20c", "mailto:a%22b%20c"},
      {"mailto:100%", "mailto:100%"},
      {"mailto:a%2", "mailto:a%2"},
      // What the URL standard leaves in place elsewhere.
      {"mailto:a'b{c}d;e,f", "mailto:a'b{c}d;e,f"},
      {"mailto:\xc3\xa9", "mailto:\xc3\xa9"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(opener_address(c.address), c.opened);
  }
}

TEST(OpenerAddress, EscapesWhatTheUrlParserKeepsInOpaquePaths) {
  struct Case {
    const char* input;
    const char* opened;
  };
  const Case cases[] = {
      {"mailto:a\"b", "mailto:a%22b"},
      {"mailto:a b\\c", "mailto:a%20b%5Cc"},
      {"tel:\"+1 555\"", "tel:%22+1%20555%22"},
      {"https://example.org/a\"b c", "https://example.org/a%22b%20c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    std::optional<Url> url = parse_url(c.input);
    ASSERT_TRUE(url);
    EXPECT_EQ(opener_address(url->href()), c.opened);
  }
}

}  // namespace
}  // namespace veskor::webshell
