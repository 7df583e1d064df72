// The runtime search's decisions, with the registry, environment and disk
// played by maps.
#include "platform/windows/webview2/runtime_search.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

namespace veskor::webview2 {
namespace {

TEST(RuntimeVersion, ParsesFourDecimalPartsAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<RuntimeVersion> expected;
  };
  const Case cases[] = {
      {"120.0.2210.91", RuntimeVersion{{120, 0, 2210, 91}}},
      {"0.0.0.0", RuntimeVersion{}},
      {"86.0.616.0", minimum_runtime_version},
      {"120.0.2210", std::nullopt},
      {"120.0.2210.91.1", std::nullopt},
      {"120.0.2210.91 beta", std::nullopt},
      {"120..2210.91", std::nullopt},
      {"-1.0.0.0", std::nullopt},
      {"v120.0.2210.91", std::nullopt},
      {"", std::nullopt},
      {"99999999999.0.0.0", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_runtime_version(c.text), c.expected);
  }
}

TEST(RuntimeVersion, ComparesPartByPartAsNumbers) {
  // Dereferences without a check, so pass only texts that parse; an empty optional here would be
  // undefined behaviour.
  auto v = [](const char* text) { return *parse_runtime_version(text); };
  EXPECT_LT(v("86.0.616.0"), v("120.0.0.0"));  // as text, "86" sorts after "120"
  EXPECT_LT(v("120.0.2210.9"), v("120.0.2210.91"));
  // The third part decides, 615 against 616, so the larger last part, 99 against 0, does not
  // count.
  EXPECT_LT(v("86.0.615.99"), minimum_runtime_version);
  EXPECT_EQ(to_string(v("120.0.2210.91")), "120.0.2210.91");
}

TEST(BrowserVersionString, PreviewChannelsCarryTheirLowerCaseName) {
  RuntimeVersion version{{121, 0, 2277, 4}};
  // Stable adds no suffix, so its string is the bare version; the other channels append a space
  // and their name.
  EXPECT_EQ(browser_version_string(version, Channel::Stable), "121.0.2277.4");
  EXPECT_EQ(browser_version_string(version, Channel::Beta), "121.0.2277.4 beta");
  EXPECT_EQ(browser_version_string(version, Channel::Dev), "121.0.2277.4 dev");
  EXPECT_EQ(browser_version_string(version, Channel::Canary), "121.0.2277.4 canary");
}

TEST(LoaderError, SaysWhatFailedWithTheCode) {
  // The failure kind picks the sentence and the code follows as 0x and eight hex digits, which the
  // tests against the real loader compare literally.
  EXPECT_EQ(loader_error(LoaderFailure::RuntimeNotFound, hresult_file_not_found).text,
            "Could not find the WebView2 Runtime (0x80070002)");
  EXPECT_EQ(loader_error(LoaderFailure::CreationFailed, 0x80004005).text,
            "Creating the WebView2 environment failed (0x80004005)");
}

using PolicyKey = std::tuple<InstallScope, std::string, std::string>;

// Plays the environment and the policy registry for resolve_overrides. A policy entry is found by
// scope, key path and value name together, so the same name under Machine and User makes two
// entries.
struct FakeSources {
  std::map<std::string, std::string> environment;
  std::map<PolicyKey, std::string> policy;

  // The lambdas capture this, so the FakeSources must outlive the returned sources. A missing
  // entry gives nullopt, while an empty string is handed on as it is; treating an empty variable
  // as unset is up to the resolver.
  OverrideSources sources() const {
    // The map's default comparator cannot look up a string_view, hence the conversion to
    // std::string.
    return {[this](std::string_view name) -> std::optional<std::string> {
              auto found = environment.find(std::string(name));
              return found == environment.end() ? std::nullopt : std::optional(found->second);
            },
            [this](InstallScope root, const std::string& key, const std::string& value) -> std::optional<std::string> {
              auto found = policy.find({root, key, value});
              return found == policy.end() ? std::nullopt : std::optional(found->second);
            }};
  }
};

const std::string folder_key = "Software\\Policies\\Microsoft\\Edge\\WebView2\\BrowserExecutableFolder";
const std::string data_key = "Software\\Policies\\Microsoft\\Edge\\WebView2\\UserDataFolder";
const AppIdentity app{"VESKOR.App", "veskor.exe"};

TEST(Overrides, TheEnvironmentComesFirstThenMachineThenUserPolicyByAppIdExeThenStar) {
  struct Case {
    const char* name;
    FakeSources fake;
    std::optional<std::string> expected;
  };
  // In "machine before user", the machine entry is under the exe name and the user entry under the
  // app id, which ranks higher within one scope. The machine value still wins, so scope is decided
  // before name.
  const Case cases[] = {
      {"nothing set", {}, std::nullopt},
      {"environment over policy",
       {{{"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", "C:\\env"}}, {{{InstallScope::Machine, folder_key, "*"}, "C:\\m"}}},
       "C:\\env"},
      {"an empty variable is not set",
       {{{"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", ""}}, {{{InstallScope::User, folder_key, "*"}, "C:\\u"}}},
       "C:\\u"},
      {"machine before user",
       {{},
        {{{InstallScope::Machine, folder_key, "veskor.exe"}, "C:\\m"},
         {{InstallScope::User, folder_key, "VESKOR.App"}, "C:\\u"}}},
       "C:\\m"},
      {"app id before exe name before star",
       {{},
        {{{InstallScope::Machine, folder_key, "VESKOR.App"}, "C:\\id"},
         {{InstallScope::Machine, folder_key, "veskor.exe"}, "C:\\exe"},
         {{InstallScope::Machine, folder_key, "*"}, "C:\\all"}}},
       "C:\\id"},
      {"exe name before star",
       {{},
        {{{InstallScope::User, folder_key, "veskor.exe"}, "C:\\exe"},
         {{InstallScope::User, folder_key, "*"}, "C:\\all"}}},
       "C:\\exe"},
      {"another app's value is not ours",
       {{}, {{{InstallScope::Machine, folder_key, "other.exe"}, "C:\\o"}}},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(resolve_overrides(c.fake.sources(), app).browser_executable_folder, c.expected);
  }
}

TEST(Overrides, NoStarForTheUserDataFolder) {
  // The star entry alone must give nothing, although the same kind of entry works for the
  // executable folder. Once the exe's own user entry is added it is taken, even with the machine
  // star still present.
  FakeSources fake{{}, {{{InstallScope::Machine, data_key, "*"}, "C:\\shared"}}};
  EXPECT_EQ(resolve_overrides(fake.sources(), app).user_data_folder, std::nullopt);
  fake.policy[{InstallScope::User, data_key, "veskor.exe"}] = "C:\\ours";
  EXPECT_EQ(resolve_overrides(fake.sources(), app).user_data_folder, "C:\\ours");
}

TEST(Overrides, ChannelsAndTheirOrder) {
  struct Case {
    std::map<std::string, std::string> environment;
    std::vector<Channel> expected;
  };
  using enum Channel;
  // The channel list picks which channels take part and the search kind sets the direction; the
  // order written in the list has no effect. "3,1" gives Beta, Canary. In "2, 9,x" both bad
  // entries become Stable, which appears once, before Dev. "0,2" with kind 1 runs backwards: Dev,
  // Stable.
  const Case cases[] = {
      {{}, {Stable, Beta, Dev, Canary}},
      {{{"WEBVIEW2_CHANNEL_SEARCH_KIND", "1"}}, {Canary, Dev, Beta, Stable}},
      {{{"WEBVIEW2_CHANNEL_SEARCH_KIND", "0"}}, {Stable, Beta, Dev, Canary}},
      {{{"WEBVIEW2_RELEASE_CHANNELS", "3,1"}}, {Beta, Canary}},
      {{{"WEBVIEW2_RELEASE_CHANNELS", "2, 9,x"}}, {Stable, Dev}},  // invalid entries count as Stable
      {{{"WEBVIEW2_RELEASE_CHANNELS", "0,2"}, {"WEBVIEW2_CHANNEL_SEARCH_KIND", "1"}}, {Dev, Stable}},
  };
  for (const auto& c : cases) {
    FakeSources fake{c.environment, {}};
    EXPECT_EQ(channel_search_order(resolve_overrides(fake.sources(), app)), c.expected);
  }
}

TEST(FixedVersionFolder, RelativeFoldersAreTheExesAndTheBrowsersOwnIsRefused) {
  EXPECT_EQ(fixed_version_folder("C:\\rt\\120.0.2210.91", "C:\\app"), "C:\\rt\\120.0.2210.91");
  // The relative folder is joined to the exe's folder, forward slashes become backslashes, and the
  // trailing backslash of "C:\app\" is not doubled. The UNC path on the next line counts as
  // absolute and stays as given.
  EXPECT_EQ(fixed_version_folder("rt/120", "C:\\app\\"), "C:\\app\\rt\\120");
  EXPECT_EQ(fixed_version_folder("\\\\server\\rt", "C:\\app"), "\\\\server\\rt");
  // The browser's folder is recognised whatever its letter case, and also when a version folder
  // follows it. The EdgeWebView path further down passes, so a folder named Application is not
  // enough for a refusal.
  auto refused = fixed_version_folder("C:\\Program Files (x86)\\Microsoft\\EDGE\\Application\\120.0.1.2", "C:\\app");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().failure, LoaderFailure::UnsupportedFolder);
  EXPECT_EQ(refused.error().code, hresult_not_supported);
  EXPECT_TRUE(fixed_version_folder("C:\\EdgeWebView\\Application\\120.0.1.2", "C:\\app"));
  EXPECT_EQ(runtime_dll_path("C:\\rt\\"), "C:\\rt\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
}

// Plays the registry and the disk for find_installed_runtime. Folders and product versions are
// separate maps, so a case can leave out either one or register them under different scopes. File
// paths must match exactly, including letter case.
struct FakeInstall {
  std::map<std::pair<InstallScope, Channel>, std::string> folders;
  std::map<std::pair<InstallScope, Channel>, std::string> product_versions;
  std::set<std::string> files;

  InstallLookup lookup() const {
    // The inner lambda refers to the member map itself, not to the parameter, so it stays valid
    // after from returns, for as long as this FakeInstall lives.
    auto from = [](const auto& map) {
      return [&map](InstallScope scope, Channel channel) -> std::optional<std::string> {
        auto found = map.find({scope, channel});
        return found == map.end() ? std::nullopt : std::optional(found->second);
      };
    };
    return {from(folders), from(product_versions), [this](const std::string& path) { return files.contains(path); }};
  }
};

TEST(FindInstalledRuntime, ChoosesTheFirstUsableCandidate) {
  using enum Channel;
  using enum InstallScope;
  const std::string machine_stable = "C:\\x86\\EdgeWebView\\Application\\120.0.2210.91";
  const std::string user_stable = "C:\\Users\\u\\EdgeWebView\\Application\\121.0.1.1";
  const std::string beta = "C:\\x86\\Edge Beta\\Application\\122.0.3.4";
  struct Case {
    const char* name;
    FakeInstall install;
    std::vector<Channel> order;
    std::optional<std::string> expected_dll;
  };
  const Case cases[] = {
      {"nothing installed", {}, {Stable, Beta}, std::nullopt},
      {"machine before user",
       {{{{Machine, Stable}, machine_stable}, {{User, Stable}, user_stable}},
        {{{Machine, Stable}, "120.0.2210.91"}},
        {runtime_dll_path(machine_stable), runtime_dll_path(user_stable)}},
       {Stable},
       runtime_dll_path(machine_stable)},
      {"a pv of 0.0.0.0 is no install",
       {{{{Machine, Stable}, machine_stable}}, {{{Machine, Stable}, "0.0.0.0"}}, {runtime_dll_path(machine_stable)}},
       {Stable},
       std::nullopt},
      {"a missing pv is no install",
       {{{{Machine, Stable}, machine_stable}}, {}, {runtime_dll_path(machine_stable)}},
       {Stable},
       std::nullopt},
      {"the per-user pv counts for the channel",
       {{{{Machine, Stable}, machine_stable}}, {{{User, Stable}, "120.0.2210.91"}}, {runtime_dll_path(machine_stable)}},
       {Stable},
       runtime_dll_path(machine_stable)},
      {"a folder without the DLL is skipped",
       {{{{Machine, Stable}, machine_stable}, {{User, Stable}, user_stable}},
        {{{Machine, Stable}, "120.0.2210.91"}},
        {runtime_dll_path(user_stable)}},
       {Stable},
       runtime_dll_path(user_stable)},
      {"too old a version is skipped",
       {{{{Machine, Stable}, "C:\\rt\\86.0.615.0"}, {{Machine, Beta}, beta}},
        {{{Machine, Stable}, "86.0.615.0"}, {{Machine, Beta}, "122.0.3.4"}},
        {runtime_dll_path("C:\\rt\\86.0.615.0"), runtime_dll_path(beta)}},
       {Stable, Beta},
       runtime_dll_path(beta)},
      {"the order decides between channels",
       {{{{Machine, Stable}, machine_stable}, {{Machine, Beta}, beta}},
        {{{Machine, Stable}, "120.0.2210.91"}, {{Machine, Beta}, "122.0.3.4"}},
        {runtime_dll_path(machine_stable), runtime_dll_path(beta)}},
       {Beta, Stable},
       runtime_dll_path(beta)},
      {"a channel left out is not used",
       {{{{Machine, Beta}, beta}}, {{{Machine, Beta}, "122.0.3.4"}}, {runtime_dll_path(beta)}},
       {Stable},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = find_installed_runtime(c.order, c.install.lookup());
    // Reduces the result to its DLL path, so that finding nothing and finding the wrong folder
    // both fail the same comparison.
    EXPECT_EQ(found ? std::optional(found->dll_path) : std::nullopt, c.expected_dll);
  }
}

TEST(FindInstalledRuntime, TheVersionIsTheFoldersLastComponent) {
  FakeInstall install{{{{InstallScope::User, Channel::Dev}, "C:\\u\\Edge Dev\\Application\\123.0.4.5\\"}},
                      {{{InstallScope::User, Channel::Dev}, "123.0.4.5"}},
                      {runtime_dll_path("C:\\u\\Edge Dev\\Application\\123.0.4.5")}};
  auto found = find_installed_runtime({Channel::Dev}, install.lookup());
  ASSERT_TRUE(found);
  EXPECT_EQ(browser_version_string(found->version, found->channel), "123.0.4.5 dev");
  EXPECT_EQ(found->scope, InstallScope::User);
}

}  // namespace
}  // namespace veskor::webview2
