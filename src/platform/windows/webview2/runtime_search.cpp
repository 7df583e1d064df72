/*
 * Makes the decisions behind finding a runtime without calling Windows itself: environment,
 * policy, installation and file lookups come in as callbacks. resolve_overrides gathers the
 * settings, channel_search_order turns them into an ordered channel list, and
 * find_installed_runtime walks that list until an installation passes its checks.
 * fixed_version_folder serves the other route, a configured folder. The functions keep no state
 * between calls.
 */
#include "platform/windows/webview2/runtime_search.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "base/ascii.h"

namespace veskor::webview2 {

namespace {

// Runs from most to least stable, and the position is also the number used in a release channel
// list, so 2 means Dev. Reordering it would change both.
constexpr std::array channel_order{Channel::Stable, Channel::Beta, Channel::Dev, Channel::Canary};

std::optional<std::string> non_empty(std::optional<std::string> value) {
  if (value && value->empty()) return std::nullopt;
  return value;
}

// Accepts digits alone, over the whole text: "12a", "+1", " 1" and values above 4294967295 all
// give nullopt.
std::optional<std::uint32_t> parse_number(std::string_view text) {
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string hex_code(std::uint32_t code) {
  char text[16];
  // Ten characters and the terminator fit in 16: code 5 becomes 0x00000005.
  std::snprintf(text, sizeof text, "0x%08x", code);
  return text;
}

// Trailing separators go first, so "C:\rt\120.0.2210.91\" gives "120.0.2210.91" and not an empty
// name.
std::string_view last_component(std::string_view path) {
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
  std::size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<RuntimeVersion> parse_runtime_version(std::string_view text) {
  RuntimeVersion version;
  for (std::size_t index = 0; index < 4; ++index) {
    std::size_t dot = text.find('.');
    bool last = index == 3;
    // The first three parts must be followed by a dot and the fourth must not. "120.0.2210.91"
    // parses to 120, 0, 2210 and 91, while "120.0.2210" fails at index 2 and a fifth part fails at
    // index 3.
    if (last != (dot == std::string_view::npos)) return std::nullopt;
    auto part = parse_number(text.substr(0, dot));
    if (!part) return std::nullopt;
    version.parts[index] = *part;
    text = last ? std::string_view() : text.substr(dot + 1);
  }
  return version;
}

std::string to_string(const RuntimeVersion& version) {
  return std::to_string(version.parts[0]) + "." + std::to_string(version.parts[1]) + "." +
         std::to_string(version.parts[2]) + "." + std::to_string(version.parts[3]);
}

std::string_view channel_guid(Channel channel) {
  switch (channel) {
    case Channel::Stable:
      return "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
    case Channel::Beta:
      return "{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";
    case Channel::Dev:
      return "{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}";
    case Channel::Canary:
      return "{65C35B14-6C1D-4122-AC46-7148CC9D6497}";
  }
  return {};
}

std::string browser_version_string(const RuntimeVersion& version, Channel channel) {
  switch (channel) {
    case Channel::Stable:
      return to_string(version);
    case Channel::Beta:
      return to_string(version) + " beta";
    case Channel::Dev:
      return to_string(version) + " dev";
    case Channel::Canary:
      return to_string(version) + " canary";
  }
  return to_string(version);
}

LoaderError loader_error(LoaderFailure failure, std::uint32_t code) {
  std::string what;
  switch (failure) {
    case LoaderFailure::RuntimeNotFound:
      what = "Could not find the WebView2 Runtime";
      break;
    case LoaderFailure::UnsupportedFolder:
      what = "The WebView2 Runtime folder is a browser's own installation";
      break;
    case LoaderFailure::RuntimeUnusable:
      what = "Loading the WebView2 Runtime failed";
      break;
    case LoaderFailure::CreationFailed:
      what = "Creating the WebView2 environment failed";
      break;
  }
  return {failure, code, what + " (" + hex_code(code) + ")"};
}

std::string_view environment_variable(OverrideSetting setting) {
  switch (setting) {
    case OverrideSetting::BrowserExecutableFolder:
      return "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";
    case OverrideSetting::UserDataFolder:
      return "WEBVIEW2_USER_DATA_FOLDER";
    case OverrideSetting::AdditionalBrowserArguments:
      return "WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS";
    case OverrideSetting::ChannelSearchKind:
      return "WEBVIEW2_CHANNEL_SEARCH_KIND";
    case OverrideSetting::ReleaseChannels:
      return "WEBVIEW2_RELEASE_CHANNELS";
  }
  return {};
}

std::string policy_key(OverrideSetting setting) {
  std::string_view name;
  switch (setting) {
    case OverrideSetting::BrowserExecutableFolder:
      name = "BrowserExecutableFolder";
      break;
    case OverrideSetting::UserDataFolder:
      name = "UserDataFolder";
      break;
    case OverrideSetting::AdditionalBrowserArguments:
      name = "AdditionalBrowserArguments";
      break;
    case OverrideSetting::ChannelSearchKind:
      name = "ChannelSearchKind";
      break;
    case OverrideSetting::ReleaseChannels:
      name = "ReleaseChannels";
      break;
  }
  return "Software\\Policies\\Microsoft\\Edge\\WebView2\\" + std::string(name);
}

Overrides resolve_overrides(const OverrideSources& sources, const AppIdentity& app) {
  // The environment variable wins, then machine policies, then user policies, with the app id, the
  // executable name and "*" tried in that order within each root. So a machine "*" entry beats a
  // user entry that names the executable. An empty value counts as unset and lets the search go
  // on.
  auto find = [&](OverrideSetting setting) -> std::optional<std::string> {
    if (auto value = non_empty(sources.environment(environment_variable(setting)))) return value;
    std::vector<std::string> names;
    if (app.app_user_model_id && !app.app_user_model_id->empty()) names.push_back(*app.app_user_model_id);
    names.push_back(app.exe_file_name);
    // A user data folder shared by every app would mix their profiles.
    if (setting != OverrideSetting::UserDataFolder) names.push_back("*");
    for (InstallScope root : {InstallScope::Machine, InstallScope::User}) {
      for (const auto& name : names) {
        if (auto value = non_empty(sources.policy(root, policy_key(setting), name))) return value;
      }
    }
    return std::nullopt;
  };
  Overrides overrides;
  overrides.browser_executable_folder = find(OverrideSetting::BrowserExecutableFolder);
  overrides.user_data_folder = find(OverrideSetting::UserDataFolder);
  overrides.additional_browser_arguments = find(OverrideSetting::AdditionalBrowserArguments);
  // An unset optional compares unequal to "1", so absence and any other value both leave this
  // false.
  overrides.least_stable_first = find(OverrideSetting::ChannelSearchKind) == "1";
  if (auto channels = find(OverrideSetting::ReleaseChannels))
    overrides.release_channels = parse_release_channels(*channels);
  return overrides;
}

// The result is never empty: an empty list is read as one empty entry, and an entry that is no
// number from 0 to 3 counts as Stable. "0, 2,2,x" gives Stable, then Dev; the second 2 and the x
// are dropped as duplicates.
std::vector<Channel> parse_release_channels(std::string_view list) {
  std::vector<Channel> channels;
  while (true) {
    std::size_t comma = list.find(',');
    std::string_view entry = list.substr(0, comma);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    auto number = parse_number(entry);
    Channel channel = number && *number < channel_order.size() ? channel_order[*number] : Channel::Stable;
    if (std::ranges::find(channels, channel) == channels.end()) channels.push_back(channel);
    if (comma == std::string_view::npos) break;
    list = list.substr(comma + 1);
  }
  return channels;
}

// Walks channel_order and not the configured list, so the list's own order has no effect: "3,0"
// yields Stable, Canary, or Canary, Stable when reversed.
std::vector<Channel> channel_search_order(const Overrides& overrides) {
  std::vector<Channel> order;
  for (Channel channel : channel_order) {
    if (std::ranges::find(overrides.release_channels, channel) != overrides.release_channels.end()) {
      order.push_back(channel);
    }
  }
  if (overrides.least_stable_first) std::ranges::reverse(order);
  return order;
}

std::string runtime_dll_path(std::string_view runtime_folder) {
  std::string path(runtime_folder);
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path + "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
}

std::expected<std::string, LoaderError> fixed_version_folder(std::string_view folder, std::string_view exe_folder) {
  std::string path(folder);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  // A path that is neither drive-rooted nor UNC is taken relative to the executable's folder:
  // "rt\120" with "C:\App" becomes "C:\App\rt\120".
  bool drive_rooted = path.size() >= 3 && is_ascii_alpha(path[0]) && path[1] == ':' && path[2] == '\\';
  bool unc = path.starts_with("\\\\");
  if (!drive_rooted && !unc) {
    std::string base(exe_folder);
    while (!base.empty() && base.back() == '\\') base.pop_back();
    path = base + "\\" + path;
  }
  // The added backslash lets a folder that ends in \Edge\Application match as well as one below
  // it; lower case is used because Windows paths ignore case.
  if (ascii_lower(path + "\\").find("\\edge\\application\\") != std::string::npos) {
    return std::unexpected(loader_error(LoaderFailure::UnsupportedFolder, hresult_not_supported));
  }
  return path;
}

std::optional<InstalledRuntime> find_installed_runtime(const std::vector<Channel>& order, const InstallLookup& lookup) {
  constexpr std::array scopes{InstallScope::Machine, InstallScope::User};
  for (Channel channel : order) {
    // A product version in either scope must first show that the channel is installed; one that is
    // absent, malformed or not above RuntimeVersion{} does not count.
    bool installed = std::ranges::any_of(scopes, [&](InstallScope scope) {
      auto pv = lookup.product_version(scope, channel);
      auto version = pv ? parse_runtime_version(*pv) : std::nullopt;
      return version && *version > RuntimeVersion{};
    });
    if (!installed) continue;
    // The folder may come from a different scope than the version that passed above.
    for (InstallScope scope : scopes) {
      auto folder = lookup.runtime_folder(scope, channel);
      if (!folder || folder->empty()) continue;
      // The version is taken from the folder's name, not from the product version read earlier, so
      // the last component must look like "120.0.2210.91". A folder that fails a check sends the
      // search to the next scope, then to the next channel.
      auto version = parse_runtime_version(last_component(*folder));
      if (!version || *version < minimum_runtime_version) continue;
      std::string dll = runtime_dll_path(*folder);
      if (!lookup.file_exists(dll)) continue;
      return InstalledRuntime{channel, scope, *version, dll};
    }
  }
  return std::nullopt;
}

}  // namespace veskor::webview2
