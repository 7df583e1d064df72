/*
 * Checks that a parameter string is cut into arguments by the Windows quoting and backslash rules.
 */
#include "updates/parameter_string.h"

#include <gtest/gtest.h>

namespace veskor::updates {
namespace {

TEST(ParameterString, SplitsLikeCommandLineToArgvW) {
  struct Case {
    std::string_view parameters;
    std::vector<std::string> arguments;
  };
  // Before a quote, backslashes count in pairs: three give one backslash and a literal quote, four
  // give two and open or close quoting. Inside quotes, a doubled quote is a literal one.
  const std::vector<Case> cases = {
      {"", {}},
      {"   \t ", {}},
      {"/P /UPDATE /R /ARGS", {"/P", "/UPDATE", "/R", "/ARGS"}},
      {"a  \t b", {"a", "b"}},
      {R"("")", {""}},
      {R"(a "" b)", {"a", "", "b"}},
      {R"("abc" d e)", {"abc", "d", "e"}},
      {R"(a\\\b d"e f"g h)", {R"(a\\\b)", "de fg", "h"}},
      {R"(a\\\"b c d)", {R"(a\"b)", "c", "d"}},
      {R"(a\\\\"b c" d e)", {R"(a\\b c)", "d", "e"}},
      {R"("a b)", {"a b"}},
      {R"(\)", {R"(\)"}},
      {R"(a\)", {R"(a\)"}},
      {R"("a\\")", {R"(a\)"}},
      {R"(\")", {R"(")"}},
      {R"("a""")", {R"(a")"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters);
    EXPECT_EQ(split_parameter_string(c.parameters), c.arguments);
  }
}

}  // namespace
}  // namespace veskor::updates
