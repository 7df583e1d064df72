/*
 * Runs install_update on signed pending updates, with recorders for the launch, the clean-up and
 * the process exit, while files are staged and ZIPs extracted for real in a scratch folder.
 * HandOff holds these ports and one shared list of events, so a test can compare the order across
 * them. Signature and format are checked before a staging directory is made; unpacking, clean-up,
 * launch and exit follow. A failure stops the steps after it, and the tests read from the events
 * and the folder how far things went.
 */
#include "updates/install.h"

#include <gtest/gtest.h>

#include <regex>

#include "linux_tools.h"
#include "minisign_tool.h"
#include "scratch_folder.h"
#include "zip_tool.h"

namespace veskor::updates {
namespace {

using testing::make_zip;
using veskor::testing::MinisignKey;
using veskor::testing::read_text;
using veskor::testing::ScratchFolder;

// Starts nothing: it notes the call in the shared event list, keeps the program and parameters for
// inspection and answers with a fixed code.
class RecordingLauncher final : public InstallerLauncher {
 public:
  explicit RecordingLauncher(std::vector<std::string>& events, std::intptr_t code) : events_(events), code_(code) {}
  std::intptr_t launch(const std::string& program, const std::string& parameters) override {
    events_.push_back("launch");
    this->program = program;
    this->parameters = parameters;
    return code_;
  }
  std::string program, parameters;

 private:
  std::vector<std::string>& events_;
  std::intptr_t code_;
};

// One key for the whole process, so that the updater's public key and the signatures made in
// signed_pending belong together.
MinisignKey& key() {
  static MinisignKey k;
  return k;
}

Updater test_updater(std::vector<std::string> program_args = {}) {
  UpdaterSettings settings;
  settings.endpoints = {"https://updates.test/desktop/latest.json"};
  settings.pubkey = key().pubkey();
  return prepare_updater(settings, "0.3.0", std::move(program_args)).value();
}

// Signs exactly the bytes it stores, so the result is valid until a test changes it. The program
// arguments are copied from the updater, as the installer's command line is built from them.
PendingUpdate signed_pending(const Bytes& installer, const Updater& updater) {
  AvailableUpdate update{.version = "0.3.1",
                         .current_version = "0.3.0",
                         .notes = std::nullopt,
                         .date = std::nullopt,
                         .download_url = parse_url("https://updates.test/x").value(),
                         .signature = key().sign(std::string(installer.begin(), installer.end())).value_or(""),
                         .install = {.install_mode = InstallMode::Passive,
                                     .installer_args = {},
                                     .relaunch = true,
                                     .program_args = updater.program_args},
                         .request = {}};
  return PendingUpdate{std::move(update), installer};
}

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The launcher keeps a reference to events, so events is declared before it and outlives it. The
// callbacks below capture this object, so it must stay where it was built: those of a copy would
// still write to the first one.
struct HandOff {
  ScratchFolder temp;
  std::vector<std::string> events;
  RecordingLauncher launcher;
  HandOffPorts ports;

  // The default of 42 counts as a successful launch; the failure cases pass 2 and 32.
  explicit HandOff(std::intptr_t code = 42, const std::string& temp_subfolder = "") : launcher(events, code) {
    auto folder = temp.path() / utf8_path(temp_subfolder);
    std::filesystem::create_directories(folder);
    ports.launcher = &launcher;
    ports.before_exit = [this] { events.push_back("before_exit"); };
    // Only records and returns, so install_update runs on to its own return and the test can look
    // at the result. The code here is the exit status and hides the constructor's launch code.
    ports.exit_process = [this](int code) { events.push_back("exit " + std::to_string(code)); };
    ports.temp_folder = folder;
    // A fixed value, from which the expected path of msiexec.exe follows on whatever system the
    // tests run.
    ports.system_root = R"(C:\Windows)";
    ports.random = system_random();
    ports.extract_zip = extract_zip;
  }

  // The one staging directory, or nothing.
  std::optional<std::filesystem::path> staging() const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(ports.temp_folder)) found.push_back(entry.path());
    // With no entry or with several there is no single staging directory, so a stray file next to
    // it also makes the tests fail.
    if (found.size() != 1) return std::nullopt;
    return found[0];
  }
  bool nothing_written() const { return std::filesystem::is_empty(ports.temp_folder); }
};

TEST(InstallUpdate, HandsEachKindToItsInstaller) {
  ASSERT_TRUE(key().ok());
  // Eight signature bytes plus the four of " msi" give the length of 12.
  const std::string msi_magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 msi", 12);
  // The text file comes first, so the installer has to be found by its name and not by its
  // position in the archive.
  auto zip_exe = make_zip({{"readme.txt", "read me"}, {"VESKOR-setup.exe", "MZ zipped installer"}});
  auto zip_msi = make_zip({{"VESKOR.msi", msi_magic}});
  auto zip_upper_exe = make_zip({{"SETUP.EXE", "MZ shouting installer"}});
  auto zip_mixed_msi = make_zip({{"VESKOR.Msi", msi_magic}});
  ASSERT_TRUE(zip_exe && zip_msi && zip_upper_exe && zip_mixed_msi);
  struct Case {
    std::string name;
    Bytes installer;
    std::vector<std::string> args;
    std::string file;  // the installer's name in the staging directory
    std::string file_content;
    bool msi;
    // For an MSI the test puts "/i" and the package path in front, since the path is known only
    // once the staging directory exists.
    std::string parameters_after_path;  // for msiexec; NSIS parameters otherwise
  };
  // A bare installer is stored under a name built from the version, while one from a ZIP keeps its
  // entry name, including its capitals. The argument cases show that a single deep link is passed
  // on, with a space turned into %20, and that a deep link followed by a second argument leads to
  // no arguments at all.
  const std::vector<Case> cases = {
      {"NSIS installer",
       bytes_of("MZ\x90 installer"),
       {},
       "VESKOR-0.3.1-installer.exe",
       "MZ\x90 installer",
       false,
       "/P /UPDATE /R /ARGS"},
      {"NSIS installer with a deep link argument",
       bytes_of("MZ installer"),
       {"veskor://open/x"},
       "VESKOR-0.3.1-installer.exe",
       "MZ installer",
       false,
       R"(/P /UPDATE /R /ARGS "veskor://open/x")"},
      {"NSIS installer with arguments the program does not take",
       bytes_of("MZ installer"),
       {"veskor://open/x", "plain"},
       "VESKOR-0.3.1-installer.exe",
       "MZ installer",
       false,
       "/P /UPDATE /R /ARGS"},
      {"MSI package",
       bytes_of(msi_magic),
       {},
       "VESKOR-0.3.1-installer.msi",
       msi_magic,
       true,
       R"( /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="")"},
      {"ZIP holding an exe", *zip_exe, {}, "VESKOR-setup.exe", "MZ zipped installer", false, "/P /UPDATE /R /ARGS"},
      {"ZIP holding an msi",
       *zip_msi,
       {"veskor://open/a b"},
       "VESKOR.msi",
       msi_magic,
       true,
       R"( /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="veskor://open/a%20b")"},
      {"ZIP holding an EXE in capitals",
       *zip_upper_exe,
       {},
       "SETUP.EXE",
       "MZ shouting installer",
       false,
       "/P /UPDATE /R /ARGS"},
      {"ZIP holding an Msi in mixed case",
       *zip_mixed_msi,
       {},
       "VESKOR.Msi",
       msi_magic,
       true,
       R"( /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="")"},
  };
  // The six trailing characters are random, so the name can be matched only by pattern.
  const std::regex staging_name("VESKOR-0\\.3\\.1-updater-[A-Za-z0-9]{6}");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HandOff hand_off;
    auto updater = test_updater(c.args);
    auto result = install_update(updater, signed_pending(c.installer, updater), hand_off.ports);
    ASSERT_TRUE(result) << result.error();
    // The clean-up must run before the installer starts, and the process exits only after the
    // launch has succeeded.
    EXPECT_EQ(hand_off.events, (std::vector<std::string>{"before_exit", "launch", "exit 0"}));
    auto staging = hand_off.staging();
    ASSERT_TRUE(staging);
    EXPECT_TRUE(std::regex_match(path_utf8(staging->filename()), staging_name));
    auto installer = *staging / utf8_path(c.file);
    EXPECT_EQ(read_text(installer), c.file_content);
    if (c.msi) {
      EXPECT_EQ(hand_off.launcher.program, R"(C:\Windows\System32\msiexec.exe)");
      // The path is expected without quotes, which holds as long as the scratch folder's own path
      // has no space; the next test covers the quoted form.
      EXPECT_EQ(hand_off.launcher.parameters, "/i " + path_utf8(installer) + c.parameters_after_path);
    } else {
      // An NSIS installer is itself the program to run, so its path does not appear in the
      // parameters.
      EXPECT_EQ(hand_off.launcher.program, path_utf8(installer));
      EXPECT_EQ(hand_off.launcher.parameters, c.parameters_after_path);
    }
  }
}

TEST(InstallUpdate, QuotesAnMsiPathWithSpaces) {
  // The space sits in the parent folder and so ends up in the package path, which msiexec would
  // otherwise read as two arguments.
  HandOff hand_off(42, "Temp Folder");
  auto updater = test_updater();
  auto result =
      install_update(updater, signed_pending(bytes_of("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"), updater), hand_off.ports);
  ASSERT_TRUE(result) << result.error();
  auto package = *hand_off.staging() / "VESKOR-0.3.1-installer.msi";
  EXPECT_EQ(hand_off.launcher.parameters,
            "/i \"" + path_utf8(package) + R"(" /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="")");
}

TEST(InstallUpdate, FailuresStopTheHandOff) {
  // The second argument renames an entry, so the archive holds "../evil.exe" next to a harmless
  // setup.exe. The valid installer must not save the archive.
  auto slip = make_zip({{"setup.exe", "MZ"}, {"xx/evil.exe", "MZ"}}, {{"xx/evil.exe", "../evil.exe"}});
  auto text_only = make_zip({{"readme.txt", "no installer"}, {"notes.md", "#"}});
  // The entry is a text file, but unpacking it creates a folder called setup.exe, which a search
  // by extension alone would pick.
  auto folder_named_exe = make_zip({{"setup.exe/readme.txt", "a folder, not an installer"}});
  ASSERT_TRUE(slip && text_only && folder_named_exe);
  struct Case {
    std::string name;
    Bytes installer;
    std::string error;
    bool staged;      // a staging directory was made
    bool cleaned_up;  // the before-exit clean-up ran
    std::intptr_t launch_code = 42;
    // Runs after signing, so it can make the held update differ from what was signed. The default
    // changes nothing.
    std::function<void(PendingUpdate&)> tamper = [](PendingUpdate&) {};
  };
  // The first three cases fail with nothing written, as the signature is checked again before
  // staging; flipping 0x04 at index 5 of "MZ installer" turns the 's' into a 'w'. The damaged ZIP
  // passes the format check on its first four bytes and fails only in extraction, so a staging
  // directory exists; its empty error means the text is not compared. Code 32 is the highest tried
  // that still counts as a refusal.
  const std::vector<Case> cases = {
      {"held buffer tampered with after the download", bytes_of("MZ installer"),
       "the pending update is not trusted: the signature does not match the data", false, false, 42,
       [](PendingUpdate& p) { p.installer[5] ^= 0x04; }},
      {"held buffer grown after the download", bytes_of("MZ installer"),
       "the pending update is not trusted: the signature does not match the data", false, false, 42,
       [](PendingUpdate& p) { p.installer.push_back(0); }},
      {"signature replaced", bytes_of("MZ installer"),
       "the pending update is not trusted: the signature is not valid Base64", false, false, 42,
       [](PendingUpdate& p) { p.update.signature = "?"; }},
      {"one byte", bytes_of("M"), "the installer is not in a known format", false, false},
      {"PK followed by other bytes", bytes_of("PK\x01\x02 not a zip"), "the installer is not in a known format", false,
       false},
      {"unknown format", bytes_of("#!/bin/sh"), "the installer is not in a known format", false, false},
      {"zip-slip archive", *slip, "a ZIP entry would be written outside the staging directory: ../evil.exe", true,
       false},
      {"ZIP of text files only", *text_only, "the archive holds no installer", true, false},
      {"ZIP whose only exe is a folder", *folder_named_exe, "the archive holds no installer", true, false},
      {"damaged ZIP", bytes_of(std::string("PK\x03\x04 damaged", 12)), "", true, false},
      {"launch refused", bytes_of("MZ installer"), "the installer could not be started (code 2)", true, true, 2},
      {"launch answers 32", bytes_of("MZ installer"), "the installer could not be started (code 32)", true, true, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HandOff hand_off(c.launch_code);
    auto updater = test_updater();
    auto pending = signed_pending(c.installer, updater);
    // Must come after signed_pending, which would otherwise sign the changed bytes and make them
    // valid.
    c.tamper(pending);
    auto result = install_update(updater, pending, hand_off.ports);
    ASSERT_FALSE(result);
    if (!c.error.empty()) {
      EXPECT_EQ(result.error(), c.error);
    }
    // A refused launch or a failed extraction leaves the staging directory behind, so this tells
    // how far the hand-off got, not whether it tidied up.
    EXPECT_EQ(!hand_off.nothing_written(), c.staged);
    // The launcher is called in the same cases in which the clean-up ran, even when its answer is
    // then a refusal.
    bool launched = c.cleaned_up;
    std::vector<std::string> expected_events;
    if (c.cleaned_up) expected_events.push_back("before_exit");
    if (launched) expected_events.push_back("launch");
    EXPECT_EQ(hand_off.events, expected_events);  // never "exit"
    // From inside the staging directory, "../evil.exe" points to this folder, so this is where the
    // entry would land if it were written.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(hand_off.ports.temp_folder) / "evil.exe"));
  }
}

}  // namespace
}  // namespace veskor::updates
