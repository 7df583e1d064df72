#include <gtest/gtest.h>

#include <cstdlib>

#include "base/json.h"
#include "linux_tools.h"
#include "scratch_folder.h"
#include "updates/installer_command.h"
#include "updates/installer_launcher.h"

namespace veskor::updates {
namespace {

using veskor::testing::read_text;
using veskor::testing::ScratchFolder;

// argv_recorder.py writes the arguments it received to $VESKOR_ARGV_RECORD.
TEST(SpawnLauncher, TheProgramReceivesTheParametersAsWindowsWouldSplitThem) {
  auto recorder = veskor::testing::unix_path(veskor::testing::support_dir() / "argv_recorder.py");
  // The escaped forms of arguments of every kind, whether or not the
  // hand-off would pass them on.
  const std::vector<std::string> arguments = {"veskor://open/x", "a b", R"(say "hi")", ""};
  std::string nsis_parameters = "/P /UPDATE /R /ARGS";
  for (const auto& argument : arguments) nsis_parameters += " " + escape_nsis_argument(argument);
  struct Case {
    std::string name;
    std::string parameters;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"no parameters", "", {}},
      {"NSIS command line",
       nsis_parameters,
       {"/P", "/UPDATE", "/R", "/ARGS", "veskor://open/x", "a b", R"(say "hi")", ""}},
      {"no shell in between", "$(touch /tmp/x) ; | & `id` *", {"$(touch", "/tmp/x)", ";", "|", "&", "`id`", "*"}},
  };
  auto launcher = make_system_installer_launcher();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder scratch;
    auto record = scratch / "argv.json";
    // The recorder finds its output file here; nothing else runs meanwhile.
    setenv("VESKOR_ARGV_RECORD", veskor::testing::unix_path(record).c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
    EXPECT_GT(launcher->launch(recorder, c.parameters), launch_succeeded_above);
    ASSERT_TRUE(veskor::testing::wait_until([&] { return std::filesystem::exists(record); }, std::chrono::seconds(30)))
        << "the program did not record its arguments";
    EXPECT_EQ(Json::parse(read_text(record)).get<std::vector<std::string>>(), c.expected);
  }
  unsetenv("VESKOR_ARGV_RECORD");  // NOLINT(concurrency-mt-unsafe): as above
}

TEST(SpawnLauncher, FailuresAnswerLikeShellExecute) {
  auto launcher = make_system_installer_launcher();
  EXPECT_EQ(launcher->launch("/nonexistent/setup.exe", "/P"), 2);
  EXPECT_LE(launcher->launch("/etc/hostname", ""), launch_succeeded_above);  // not executable
}

}  // namespace
}  // namespace veskor::updates
