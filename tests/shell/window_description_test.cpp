/*
 * Checks how a window's first address is resolved and what describe_window fills in for the main
 * and the extra windows. Each description is compared field by field, and its two handlers are
 * called to see that they are the ones passed in.
 */
#include "shell/window_description.h"

#include <gtest/gtest.h>

#include "addresses.h"
#include "base/url.h"
#include "shell/page_script.h"

namespace veskor::shell {
namespace {

using testing::address;

// A relative name lands on the local origin with or without a leading slash, and keeps its query.
// A full address stays on its own host but comes out normalized: an upper-case host turns
// lower-case and ":443" disappears.
TEST(WindowDescription, FirstUrlResolvesPackagedPagesAgainstTheLocalOrigin) {
  struct Case {
    const char* first_url;
    const char* url;
  };
  const Case cases[] = {
      {"index.html", "{scheme}://{local}/index.html"},
      {"/index.html", "{scheme}://{local}/index.html"},
      {"index.html?offline=1", "{scheme}://{local}/index.html?offline=1"},
      {"https://{host}/account?x#y", "https://{host}/account?x#y"},
      {"https://{HOST}:443/a", "https://{host}/a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_url);
    EXPECT_EQ(resolve_first_url(address(c.first_url)), address(c.url));
  }
}

TEST(WindowDescription, MainAndExtraWindowsDifferOnlyInLabelUrlAndWidth) {
  struct Case {
    const char* label;
    const char* first_url;
    double width;
    const char* url;
  };
  const Case cases[] = {
      {"main", "index.html", main_window_width, "{scheme}://{local}/index.html"},
      {"view-1", "https://{host}/report/7", extra_window_width, "https://{host}/report/7"},
      {"view-2", "https://www.{host}/", extra_window_width, "https://www.{host}/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    int navigations = 0;
    int new_windows = 0;
    // The navigation handler counts and returns true, so the test sees both that it ran and that
    // its answer comes back through the description.
    webshell::WindowDescription description = describe_window(
        c.label, address(c.first_url), c.width, "agent/1", [&](const Url&) { return ++navigations > 0; },
        [&](const Url&, bool) { ++new_windows; });
    EXPECT_EQ(description.label, c.label);
    EXPECT_EQ(description.url, address(c.url));
    EXPECT_EQ(description.title, "VESKOR");
    EXPECT_EQ(description.inner_size.width, c.width);
    EXPECT_EQ(description.inner_size.height, 800);
    // The same 600 by 400 for the main window too; main_window_min_size is a separate, larger
    // value, checked at the end.
    EXPECT_EQ(description.min_inner_size.width, 600);
    EXPECT_EQ(description.min_inner_size.height, 400);
    EXPECT_TRUE(description.centered);
    EXPECT_TRUE(description.content_protected);
    EXPECT_EQ(description.user_agent, "agent/1");
    EXPECT_EQ(description.init_script, page_script());
    // Calling an empty std::function would throw, so the test stops here if a handler is missing.
    ASSERT_TRUE(description.on_navigation);
    ASSERT_TRUE(description.on_new_window);
    Url any = *parse_url("https://example.com/");
    EXPECT_TRUE(description.on_navigation(any));
    description.on_new_window(any, true);
    // The counters start at zero for each row, so one call must give exactly one.
    EXPECT_EQ(navigations, 1);
    EXPECT_EQ(new_windows, 1);
  }
  EXPECT_EQ(main_window_width, 1280);
  EXPECT_EQ(extra_window_width, 1100);
  EXPECT_EQ(main_window_min_size.width, 900);
  EXPECT_EQ(main_window_min_size.height, 600);
}

}  // namespace
}  // namespace veskor::shell
