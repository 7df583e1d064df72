/*
 * Checks how resolve_endpoint fills the variables of an endpoint template and parses the outcome
 * as a URL. Filling comes before parsing, which is why a variable may even stand for the scheme or
 * the host.
 */
#include "updates/endpoint.h"

#include <gtest/gtest.h>

namespace veskor::updates {
namespace {

TEST(Endpoint, ReplacesEncodedThenPlainVariables) {
  struct Case {
    std::string_view endpoint;
    std::string_view expected;  // empty: not a valid URL
  };
  // An unknown variable is left in place and its braces are then percent-encoded by the URL
  // parser. In the last case the port becomes "windows", which is not a number, so no URL results.
  const Case cases[] = {
      {"https://localhost/desktop/latest.json", "https://localhost/desktop/latest.json"},
      {"https://h.test/%7B%7Btarget%7D%7D/%7B%7Barch%7D%7D/%7B%7Bcurrent_version%7D%7D",
       "https://h.test/windows/x86_64/0.3.0"},
      {"https://h.test/u?t={{target}}&a={{arch}}&v={{current_version}}&b={{bundle_type}}",
       "https://h.test/u?t=windows&a=x86_64&v=0.3.0&b=unknown"},
      {"https://h.test/%7B%7Bbundle_type%7D%7D-{{bundle_type}}", "https://h.test/unknown-unknown"},
      {"https://h.test/{{target}}{{target}}", "https://h.test/windowswindows"},
      {"https://h.test/{{unknown}}", "https://h.test/%7B%7Bunknown%7D%7D"},
      {"https://h.test/%7b%7btarget%7d%7d", "https://h.test/%7b%7btarget%7d%7d"},  // only the upper-case form
      {"{{target}}://h.test/", "windows://h.test/"},
      {"https://{{arch}}.test/", "https://x86_64.test/"},
      {"https://h.test:{{target}}/", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.endpoint);
    auto url = resolve_endpoint(c.endpoint, "0.3.0");
    if (c.expected.empty()) {
      EXPECT_FALSE(url);
    } else {
      ASSERT_TRUE(url) << url.error();
      EXPECT_EQ(url->href(), c.expected);
    }
  }
}

}  // namespace
}  // namespace veskor::updates
