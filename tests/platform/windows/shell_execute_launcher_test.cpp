// The ShellExecuteW launcher starts a small recording program under Wine;
// the program must receive exactly the parameters the hand-off built.
#include <gtest/gtest.h>

#include "command_line_arguments.h"
#include "linux_tools.h"
#include "minisign_tool.h"
#include "platform/windows/base/wide_text.h"
#include "scratch_folder.h"
#include "updates/install.h"
#include "updates/installer_command.h"
#include "updates/installer_launcher.h"
#include "updates/parameter_string.h"

namespace veskor::updates {
namespace {

using veskor::testing::arguments_after_program;
using veskor::testing::ScratchFolder;

std::string recorder_path() {
  // Forward slashes become backslashes, the separator native Windows paths use:
  // C:/out/recorder.exe turns into C:\out\recorder.exe.
  std::string path = VESKOR_COMMAND_LINE_RECORDER;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// Sets %VESKOR_COMMAND_LINE_RECORD% for the programs this test starts.
class CommandLineRecord {
 public:
  // A started program inherits this process's environment, so the object must exist before the
  // launch. The members are initialized before this body runs, so file_ is already set.
  CommandLineRecord() { SetEnvironmentVariableW(L"VESKOR_COMMAND_LINE_RECORD", to_wide(path_utf8(file_)).c_str()); }
  // A null value removes the variable, so programs started later do not inherit a path into a
  // deleted folder.
  ~CommandLineRecord() { SetEnvironmentVariableW(L"VESKOR_COMMAND_LINE_RECORD", nullptr); }

  // The recorded command line, once the program has written it.
  std::optional<std::wstring> wait() const {
    // The recorder writes a .tmp file and then renames it, so once this name exists the content is
    // complete and can be read without a further wait.
    if (!veskor::testing::wait_until([&] { return std::filesystem::exists(file_); }, std::chrono::seconds(60))) {
      return std::nullopt;
    }
    std::string bytes = veskor::testing::read_text(file_);
    // The recorder stores UTF-16 without a terminator, so the length has to come from the file
    // size: 20 bytes make 10 characters.
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
  }

 private:
  ScratchFolder dir_;
  // Must stay declared after dir_, which its initializer uses. Each record has its own folder, so
  // a file left by an earlier case cannot end the wait early.
  std::filesystem::path file_ = dir_ / "command-line";
};

TEST(ShellExecuteLauncher, TheProgramReceivesExactlyTheParameters) {
  // The escaped forms of arguments of every kind, whether or not the
  // hand-off would pass them on.
  const std::vector<std::string> arguments = {"veskor://open/x", "a b", R"(say "hi")", R"(C:\my dir\)", ""};
  std::string nsis_parameters = "/P /UPDATE /R /ARGS";
  for (const auto& argument : arguments) nsis_parameters += " " + escape_nsis_argument(argument);
  // The program argument holds a space, so the msiexec case has to carry quoting inside
  // LAUNCHAPPARGS.
  InstallSettings install{InstallMode::Passive, {}, true, {"veskor://open/x?a=b c"}};
  auto msi = msi_command(R"(C:\Users\Ann Lee\Temp\x.msi)", std::nullopt, install);
  struct Case {
    std::string name;
    std::string parameters;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"NSIS-escaped arguments",
       nsis_parameters,
       {"/P", "/UPDATE", "/R", "/ARGS", "veskor://open/x", "a b", R"(say "hi")", R"(C:\my dir\)", ""}},
      // msiexec parses LAUNCHAPPARGS itself; the command-line rules only
      // have to leave the package path whole.
      {"msiexec hand-off", msi.parameter_text(), split_parameter_string(msi.parameter_text())},
      {"no parameters", "", {}},
  };
  auto launcher = make_system_installer_launcher();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case and before the launch, since the program reads the variable as it
    // starts.
    CommandLineRecord record;
    // ShellExecuteW reports success as a value above 32 and failure as a lower one.
    EXPECT_GT(launcher->launch(recorder_path(), c.parameters), launch_succeeded_above);
    auto line = record.wait();
    ASSERT_TRUE(line) << "the program did not record its command line";
    // ShellExecuteW puts the program first and the parameters, as given, after it.
    auto text = from_wide(*line);
    // The suffix check compares the raw text, quotes and escapes included. With empty parameters
    // it holds for any line, so there the split below is what shows that nothing was added.
    EXPECT_TRUE(text.ends_with(c.parameters)) << text;
    EXPECT_EQ(arguments_after_program(*line), c.arguments) << text;
  }
  // The parameter text has no program name in it, so index 1 is the second parameter: the package
  // path, whole despite the space in "Ann Lee".
  EXPECT_EQ(split_parameter_string(msi.parameter_text()).at(1), R"(C:\Users\Ann Lee\Temp\x.msi)");
}

TEST(ShellExecuteLauncher, AMissingProgramFails) {
  auto launcher = make_system_installer_launcher();
  EXPECT_LE(launcher->launch(R"(C:\nonexistent\setup.exe)", "/P"), launch_succeeded_above);
}

// The whole hand-off with the real launcher: the recording program plays a
// signed NSIS installer.
TEST(ShellExecuteLauncher, InstallUpdateStartsTheInstallerWithItsCommandLine) {
  std::string installer = veskor::testing::read_text(recorder_path());
  // Windows executables begin with "MZ"; a wrong or empty file stops the test here, before it is
  // signed and started.
  ASSERT_TRUE(installer.starts_with("MZ"));
  veskor::testing::MinisignKey key;
  // The signature covers the same bytes that are handed over as the download below, and its public
  // key goes into the settings.
  auto signature = key.sign(installer);
  ASSERT_TRUE(signature);

  UpdaterSettings settings;
  settings.endpoints = {"https://localhost/desktop/latest.json"};
  settings.pubkey = key.pubkey();
  auto updater = prepare_updater(settings, "0.3.0", {"veskor://open/x"});
  ASSERT_TRUE(updater) << updater.error();
  // Filled in by hand in place of an answer from the endpoint, so the test starts at the point
  // where the download is already complete.
  AvailableUpdate update{.version = "0.3.1",
                         .current_version = "0.3.0",
                         .notes = std::nullopt,
                         .date = std::nullopt,
                         .download_url = parse_url("https://localhost/VESKOR-0.3.1.exe").value(),
                         .signature = *signature,
                         .install = {.install_mode = InstallMode::Passive,
                                     .installer_args = {},
                                     .relaunch = true,
                                     .program_args = {"veskor://open/x"}},
                         .request = {}};
  ScratchFolder temp;
  std::vector<std::string> events;
  auto launcher = make_system_installer_launcher();
  // The exit port only notes its code and returns, so the test process lives on to check the
  // result. The launcher is passed as a plain pointer and must outlive the ports.
  HandOffPorts ports{.launcher = launcher.get(),
                     .before_exit = [&] { events.push_back("before_exit"); },
                     .exit_process = [&](int code) { events.push_back("exit " + std::to_string(code)); },
                     .temp_folder = temp.path(),
                     .system_root = std::nullopt,
                     .random = system_random(),
                     .extract_zip = system_zip_extractor()};
  CommandLineRecord record;
  auto result = install_update(*updater, PendingUpdate{update, Bytes(installer.begin(), installer.end())}, ports);
  ASSERT_TRUE(result) << result.error();
  // The order matters as well as the content: before_exit has to run while the process can still
  // do work, ahead of the exit.
  EXPECT_EQ(events, (std::vector<std::string>{"before_exit", "exit 0"}));
  auto line = record.wait();
  ASSERT_TRUE(line) << "the installer did not start";
  EXPECT_EQ(arguments_after_program(*line),
            (std::vector<std::string>{"/P", "/UPDATE", "/R", "/ARGS", "veskor://open/x"}));
  // The versioned name shows that the program started was the installer file made for this update,
  // not the recorder at its own path.
  EXPECT_NE(from_wide(*line).find("VESKOR-0.3.1-installer.exe"), std::string::npos);
}

}  // namespace
}  // namespace veskor::updates
