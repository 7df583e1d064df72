// The loader against the stand-in runtime, registered in the Wine prefix of
// the test session (scratch: the keys are removed when a test ends) or named
// through the override; and without any runtime.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "base/utf8_path.h"
#include "environment_variable_windows.h"
#include "platform/windows/base/wide_text.h"
#include "platform/windows/webview2/runtime_loader.h"
#include "scratch_folder.h"
#include "standin_runtime.h"

namespace veskor::webview2 {
namespace {

using testing::dll_below;
using testing::no_export_version_folder;
using testing::standin_version_folder;
using testing::StandinRuntime;

// Both registry paths of RegisteredRuntime end in this GUID, so the folder and the version land
// under the same product id, the one the stable WebView2 Runtime uses.
const std::wstring stable_guid = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// One runtime registered as the updater registers it, in the 32-bit view;
// both keys go when the scope ends.
class RegisteredRuntime {
 public:
  // The folder and pv go to two different keys, so a test can pair a good folder with a bad
  // version or the reverse. The key paths have default initializers and are therefore ready before
  // this body runs. A failed ASSERT_EQ in set() leaves set() alone; the constructor continues with
  // the failure recorded.
  RegisteredRuntime(HKEY root, const std::wstring& folder, const std::wstring& pv) : root_(root) {
    set(client_state_, L"EBWebView", folder);
    set(clients_, L"pv", pv);
  }
  // Being a destructor, this also runs when an ASSERT ends the test early. The deletion has to
  // name the same 32-bit view that set() wrote to; without the flag a 64-bit process would look in
  // the other view and leave the keys for later tests.
  ~RegisteredRuntime() {
    for (const auto* key : {&client_state_, &clients_}) {
      RegDeleteKeyExW(root_, key->c_str(), KEY_WOW64_32KEY, 0);
    }
  }
  // A copy's destructor would delete the keys while the first object still counts on them, so
  // copying is ruled out.
  RegisteredRuntime(const RegisteredRuntime&) = delete;
  RegisteredRuntime& operator=(const RegisteredRuntime&) = delete;

 private:
  void set(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY handle = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(root_, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &handle, nullptr),
        ERROR_SUCCESS);
    RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
  }

  HKEY root_;
  std::wstring client_state_ = L"Software\\Microsoft\\EdgeUpdate\\ClientState\\" + stable_guid;
  std::wstring clients_ = L"Software\\Microsoft\\EdgeUpdate\\Clients\\" + stable_guid;
};

// veskor::testing: a plain `testing::` finds webview2::testing here.
using ::veskor::testing::EnvironmentVariable;

// Runs this thread's message loop until the creation has answered, at most a minute.
std::optional<std::expected<ComPtr<ICoreWebView2Environment>, LoaderError>> create(LoadedRuntime& runtime,
                                                                                   std::optional<std::wstring> folder,
                                                                                   LoaderError* refused = nullptr) {
  // An empty answer has two meanings: the call was refused at once, in which case the error goes
  // to refused if the caller passed one, or the minute ran out. A filled answer holds what the
  // handler delivered, either the environment or a LoaderError.
  std::optional<std::expected<ComPtr<ICoreWebView2Environment>, LoaderError>> answer;
  auto started = runtime.create_environment(folder, [&](auto result) { answer = std::move(result); });
  if (!started) {
    if (refused) *refused = started.error();
    return std::nullopt;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!answer && std::chrono::steady_clock::now() < deadline) {
    // With no handles to wait for, this wakes on messages or after 1000 ms, so the deadline is
    // checked again even when nothing arrives. The inner loop then empties the queue, because the
    // wait does not wake for messages that were already seen and left there.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  return answer;
}

// Expects newline-terminated JSON lines. For "a\nb\n", end is 3 and start is 1, so the text from
// index 2 is parsed. The count passed to substr is end rather than a length; substr clamps it, and
// the newline it may include is whitespace to the parser. With a single line no earlier newline
// exists and the text starts at 0. An empty record makes parse throw.
nlohmann::json last_record_line(const StandinRuntime& standin) {
  std::string all = standin.record();
  std::size_t end = all.find_last_of('\n');
  std::size_t start = all.find_last_of('\n', end - 1);
  return nlohmann::json::parse(all.substr(start == std::string::npos ? 0 : start + 1, end));
}

// The runtime's default profile folder for this test program: beside its exe.
std::filesystem::path default_profile() {
  // GetModuleFileNameW returns the length without the terminator, so the resize trims the buffer
  // to the path itself. The suffix is appended to the whole file name: C:\t\tests.exe gives
  // C:\t\tests.exe.WebView2.
  std::wstring exe(MAX_PATH, L'\0');
  exe.resize(GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size())));
  return exe + L".WebView2";
}

class RuntimeLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(standin_.loaded());
    ASSERT_FALSE(scratch_.path().empty());
    standin_.set_results(S_OK, S_OK);
    standin_.clear_record();
    // WebView2 is created on a single-threaded apartment thread that pumps messages; create() does
    // the pumping. TearDown has the matching CoUninitialize.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  }
  void TearDown() override {
    standin_.set_results(S_OK, S_OK);
    CoUninitialize();
    // Made by a test that lets the runtime choose; the stand-in keeps one file there.
    std::error_code ignored;
    // The file goes first because remove() deletes a directory only when it is empty. The
    // error_code overloads keep a missing file or folder from throwing, which is the normal case
    // for tests that pass profile().
    std::filesystem::remove(default_profile() / "standin-cookies.json", ignored);
    std::filesystem::remove(default_profile(), ignored);
  }
  // A profile folder of the test's own.
  std::wstring profile() const { return (scratch_ / "profile").wstring(); }

  StandinRuntime standin_;
  ::veskor::testing::ScratchFolder scratch_;
};

TEST_F(RuntimeLoader, WithoutARuntimeTheVersionAndTheLocationAreTheMissingRuntimeError) {
  auto version = runtime_version_string();
  auto location = locate_runtime();
  ASSERT_FALSE(version);
  ASSERT_FALSE(location);
  // Both entry points have to report the same error. 0x80070002 is the HRESULT form of Win32 error
  // 2, file not found.
  for (const LoaderError& error : {version.error(), location.error()}) {
    EXPECT_EQ(error.failure, LoaderFailure::RuntimeNotFound);
    EXPECT_EQ(error.code, 0x80070002u);
    EXPECT_EQ(error.text, "Could not find the WebView2 Runtime (0x80070002)");
  }
}

TEST_F(RuntimeLoader, ARegisteredRuntimeIsFoundPerUserAndPerMachineAndItsEnvironmentCreated) {
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    SCOPED_TRACE(root == HKEY_CURRENT_USER ? "per user" : "per machine");
    // Declared inside the loop, so the per-user keys are gone before the per-machine pass starts
    // and cannot satisfy it.
    RegisteredRuntime registered(root, standin_version_folder(), L"120.0.2210.91");
    EXPECT_EQ(runtime_version_string(), "120.0.2210.91");
    auto location = locate_runtime();
    ASSERT_TRUE(location) << location.error().text;
    EXPECT_EQ(location->runtime_type, runtime_type_installed);
    auto runtime = LoadedRuntime::load(*location);
    ASSERT_TRUE(runtime) << runtime.error().text;
    auto environment = create(*runtime, std::nullopt);
    // The result has layers: the optional says whether an answer came, *environment is the
    // expected with the environment or an error, and **environment is the ComPtr. They are checked
    // from the outside in before being dereferenced.
    ASSERT_TRUE(environment) << "the creation never answered";
    ASSERT_TRUE(*environment) << (*environment).error().text;
    CoTaskMemString version;
    ASSERT_EQ((**environment)->get_BrowserVersionString(version.put()), S_OK);
    EXPECT_EQ(version.value(), L"120.0.2210.91");
    auto call = last_record_line(standin_);
    EXPECT_EQ(call["event"], "createEnvironment");
    EXPECT_EQ(call["firstArgument"], true);
    // An installed runtime arrives as type 0; the folder override test below sees 1 for a fixed
    // version.
    EXPECT_EQ(call["runtimeType"], 0);
    EXPECT_EQ(call["userDataFolder"], nullptr);
    // Without a folder of the host's, the runtime keeps its profile beside the exe.
    EXPECT_EQ(call["profileFolder"], path_utf8(default_profile()));
    EXPECT_TRUE(std::filesystem::is_directory(default_profile()));
    EXPECT_EQ(call["options"], false);  // the program asks for nothing beyond the defaults
  }
}

TEST_F(RuntimeLoader, TheArgumentsOverrideTravelsInAnOptionsObject) {
  RegisteredRuntime registered(HKEY_CURRENT_USER, standin_version_folder(), L"120.0.2210.91");
  // This variable is what makes the difference: the registered runtime test above runs without it
  // and records options as false.
  EnvironmentVariable arguments(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", L"--lang=de");
  auto runtime = LoadedRuntime::load(*locate_runtime());
  ASSERT_TRUE(runtime);
  auto environment = create(*runtime, profile());
  ASSERT_TRUE(environment && *environment);
  auto call = last_record_line(standin_);
  EXPECT_EQ(call["options"], true);
  EXPECT_EQ(call["additionalBrowserArguments"], "--lang=de");
}

TEST_F(RuntimeLoader, ARegistrationWithoutProductVersionOrWithAMissingFolderIsNoRuntime) {
  {
    RegisteredRuntime registered(HKEY_CURRENT_USER, standin_version_folder(), L"0.0.0.0");
    EXPECT_EQ(locate_runtime().error().failure, LoaderFailure::RuntimeNotFound);
  }
  {
    RegisteredRuntime registered(HKEY_CURRENT_USER, L"Z:\\nowhere\\120.0.2210.91", L"120.0.2210.91");
    EXPECT_EQ(locate_runtime().error().failure, LoaderFailure::RuntimeNotFound);
  }
}

TEST_F(RuntimeLoader, TheFolderOverrideNamesAFixedVersionRuntime) {
  EnvironmentVariable folder(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", standin_version_folder());
  EnvironmentVariable data(L"WEBVIEW2_USER_DATA_FOLDER", profile());
  auto location = locate_runtime();
  ASSERT_TRUE(location) << location.error().text;
  EXPECT_EQ(location->version_string, "120.0.2210.91");  // the DLL's ProductVersion
  EXPECT_EQ(location->runtime_type, runtime_type_fixed_version);
  auto runtime = LoadedRuntime::load(*location);
  ASSERT_TRUE(runtime);
  // The host asks for a folder of its own here, yet the record below must show profile(): the user
  // data override wins over the argument.
  auto environment = create(*runtime, L"C:\\programs\\own");
  ASSERT_TRUE(environment && *environment);
  auto call = last_record_line(standin_);
  EXPECT_EQ(call["runtimeType"], 1);
  EXPECT_EQ(call["userDataFolder"], from_wide(profile()));
}

TEST_F(RuntimeLoader, FolderOverridesThatHoldNoRuntimeAreRefused) {
  {
    EnvironmentVariable folder(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"Z:\\nowhere");
    EXPECT_EQ(locate_runtime().error().code, 0x80070002u);
  }
  {
    // The Edge browser's own folder gets a different failure from a missing one, so a caller can
    // tell "unsupported" from "not found".
    EnvironmentVariable folder(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER",
                               L"C:\\Program Files\\Microsoft\\Edge\\Application");
    EXPECT_EQ(locate_runtime().error().failure, LoaderFailure::UnsupportedFolder);
  }
}

TEST_F(RuntimeLoader, ADllWithoutTheExportIsUnusable) {
  RegisteredRuntime registered(HKEY_CURRENT_USER, no_export_version_folder(), L"121.0.0.0");
  auto location = locate_runtime();
  // Locating succeeds because the DLL file is there; the absent export shows up in load().
  // 0x8007007f carries Win32 error 127, procedure not found.
  ASSERT_TRUE(location) << location.error().text;
  auto runtime = LoadedRuntime::load(*location);
  ASSERT_FALSE(runtime);
  EXPECT_EQ(runtime.error().failure, LoaderFailure::RuntimeUnusable);
  EXPECT_EQ(runtime.error().text, "Loading the WebView2 Runtime failed (0x8007007f)");
}

TEST_F(RuntimeLoader, CreationFailuresComeBackAtOnceOrThroughTheHandler) {
  RegisteredRuntime registered(HKEY_CURRENT_USER, standin_version_folder(), L"120.0.2210.91");
  auto runtime = LoadedRuntime::load(*locate_runtime());
  ASSERT_TRUE(runtime);

  // The first result is what the creation call itself returns, the second what its handler
  // receives. E_FAIL in first place therefore ends create() before any waiting.
  standin_.set_results(E_FAIL, S_OK);
  LoaderError refused{};
  EXPECT_FALSE(create(*runtime, std::nullopt, &refused));
  // create() also returns empty on a timeout, but leaves refused untouched then; these checks
  // prove that the call was really refused.
  EXPECT_EQ(refused.failure, LoaderFailure::CreationFailed);
  EXPECT_EQ(refused.text, "Creating the WebView2 environment failed (0x80004005)");

  // Now the call is accepted and the failure arrives through the handler, so the outer optional is
  // filled and the expected inside holds the error.
  standin_.set_results(S_OK, E_ACCESSDENIED);
  auto environment = create(*runtime, profile());
  ASSERT_TRUE(environment) << "the creation never answered";
  ASSERT_FALSE(*environment);
  EXPECT_EQ((*environment).error().failure, LoaderFailure::CreationFailed);
  EXPECT_EQ((*environment).error().code, 0x80070005u);
}

}  // namespace
}  // namespace veskor::webview2
