#include "webshell/local_origin.h"

#include <gtest/gtest.h>

#include <optional>

#include "base/url.h"

namespace veskor::webshell {
namespace {

// Both backends' origins, whichever this build uses: the engine takes any
// name under .localhost for this machine, so nothing but the exact origin
// may count as the shell's own.
constexpr LocalOrigin windows_origin{"http", "veskor.localhost"};
constexpr LocalOrigin linux_origin{"veskor-app", "veskor.localhost"};

TEST(LocalOrigin, IsExactlyTheBackendsSchemeAndHostWithoutPort) {
  struct Case {
    const char* url;
    bool on_windows;
    bool on_linux;
  };
  const Case cases[] = {
      {"http://veskor.localhost/index.html", true, false},
      {"http://veskor.localhost:80/index.html?offline=1&return=x#f", true, false},
      {"http://VESKOR.Localhost/", true, false},
      {"veskor-app://veskor.localhost/index.html", false, true},
      {"veskor-app://veskor.localhost/index.html?offline=1&return=x#f", false, true},
      {"http://veskor.localhost:8080/", false, false},
      {"http://veskor.localhost:81/index.html", false, false},
      {"https://veskor.localhost/index.html", false, false},
      {"https://veskor.localhost:443/", false, false},
      {"veskor-app://veskor.localhost:8080/index.html", false, false},
      {"veskor-app://VESKOR.localhost/index.html", false, false},
      {"veskor-app:index.html", false, false},
      {"http://user@veskor.localhost/", false, false},
      {"veskor-app://user:secret@veskor.localhost/", false, false},
      {"http://other.localhost/", false, false},
      {"http://x.veskor.localhost/", false, false},
      {"http://veskor.localhost.example/", false, false},
      {"http://veskor.localhost./", false, false},
      {"ws://veskor.localhost/", false, false},
      {"blob:http://veskor.localhost/4a1e7f", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    std::optional<Url> url = parse_url(c.url);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(is_local_origin(*url, windows_origin), c.on_windows);
    EXPECT_EQ(is_local_origin(*url, linux_origin), c.on_linux);
  }
}

TEST(LocalOrigin, TextIsSchemeAndHost) {
  EXPECT_EQ(windows_origin.text(), "http://veskor.localhost");
  EXPECT_EQ(linux_origin.text(), "veskor-app://veskor.localhost");
}

}  // namespace
}  // namespace veskor::webshell
