// Windows itself as the judge of the command-line splitting the Linux
// launcher uses (the NSIS escaping is tested against that splitting).
#include <gtest/gtest.h>

#include "command_line_arguments.h"
#include "updates/installer_command.h"
#include "updates/parameter_string.h"

namespace veskor::updates {
namespace {

std::vector<std::string> command_line_to_argv(const std::string& parameters) {
  return veskor::testing::arguments_after_program(L"setup.exe " + to_wide(parameters));
}

// Arguments of every kind as the NSIS escaping writes them.
std::string escaped_nsis_arguments() {
  const std::string arguments[] = {"veskor://open/x",    "",      "a b",   "\t",        R"(C:\dir with space\)",
                                   R"(\\server\share\)", R"("")", R"(\")", R"(a\\\"b)", "ünïcödé"};
  std::string text = "/P /UPDATE /R /ARGS";
  for (const auto& argument : arguments) text += " " + escape_nsis_argument(argument);
  return text;
}

TEST(CommandLineToArgv, SplitsLikeTheLinuxStandIn) {
  const std::string cases[] = {
      "",
      "/P /UPDATE /R /ARGS",
      R"("abc" d e)",
      R"(a\\\b d"e f"g h)",
      R"(a\\\"b c d)",
      R"(a\\\\"b c" d e)",
      R"(a"b"" c d)",
      R"("a""" b)",
      R"("a"""" b)",
      R"(""""""")",
      R"("a b)",
      R"(a\ "b\\" \"c\\\")",
      "\t x \t y",
      R"(LAUNCHAPPARGS="veskor://open/x ""a b"" -k=""v w""")",
      escaped_nsis_arguments(),
  };
  for (const auto& parameters : cases) {
    SCOPED_TRACE(parameters);
    EXPECT_EQ(split_parameter_string(parameters), command_line_to_argv(parameters));
  }
}

}  // namespace
}  // namespace veskor::updates
