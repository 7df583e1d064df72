#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/gtk_window.h"

namespace veskor::platform {
namespace {

// A stopped top-level load is handed to the rule with the redirect that led
// to it only when that redirect is sure to be the main frame's own.
TEST(TopLevelLoad, NamesARedirectOnlyWhenItIsTheOnlyOneOfTheMainFramesLastStep) {
  using Step = std::function<void(TopLevelLoad&)>;
  const Step started = [](TopLevelLoad& l) { l.step(); };
  const Step committed = [](TopLevelLoad& l) { l.end(); };
  const auto redirect = [](const char* uri) { return Step([uri](TopLevelLoad& l) { l.note_redirect(uri); }); };
  struct Case {
    std::string name;
    std::vector<Step> steps;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"no redirect", {started}, std::nullopt},
      {"one redirect", {started, redirect("https://example.org/a")}, "https://example.org/a"},
      {"a frame redirected too",
       {started, redirect("https://example.org/a"), redirect("https://ads.example/b")},
       std::nullopt},
      {"the last step of several",
       {started, redirect("https://localhost/b"), started, redirect("https://example.org/c")},
       "https://example.org/c"},
      {"a frame redirected while no top-level load was under way", {redirect("https://ads.example/b")}, std::nullopt},
      {"after the page was committed", {started, committed, redirect("https://ads.example/b")}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TopLevelLoad load;
    for (const auto& step : c.steps) step(load);
    EXPECT_EQ(load.sole_redirect(), c.expected);
  }
}

}  // namespace
}  // namespace veskor::platform
