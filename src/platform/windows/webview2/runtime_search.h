// Finding the engine's runtime without the vendor's loader DLL: the
// decisions, free of the OS. The Windows half (runtime_loader) reads the
// registry, the environment and the disk through the lookups given here.
//
// Order of the search: a BrowserExecutableFolder override names a fixed
// runtime folder and ends the search. Otherwise channels are tried most
// stable first (Stable, Beta, Dev, Canary; reversed by a ChannelSearchKind
// of 1), machine-wide installs before per-user ones. A channel counts as
// installed when its Clients key in either scope holds a "pv" above
// 0.0.0.0; its runtime folder is the ClientState key's "EBWebView" value,
// whose last component is the version (at least 86.0.616.0), and the DLL
// must exist below it.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veskor::webview2 {

struct RuntimeVersion {
  std::array<std::uint32_t, 4> parts{};
  auto operator<=>(const RuntimeVersion&) const = default;
};

// Four decimal components separated by dots, nothing else.
std::optional<RuntimeVersion> parse_runtime_version(std::string_view text);
std::string to_string(const RuntimeVersion& version);

inline constexpr RuntimeVersion minimum_runtime_version{{86, 0, 616, 0}};

enum class Channel { Stable, Beta, Dev, Canary };
enum class InstallScope { Machine, User };

// "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}" and the like.
std::string_view channel_guid(Channel channel);

// What the loader reports: the version, and for a preview channel a space
// and the channel's lower-case name ("121.0.2277.4 beta").
std::string browser_version_string(const RuntimeVersion& version, Channel channel);

// Why the engine cannot start; callers branch on the kind (a missing runtime
// gets a dialog of its own), the text says what happened.
enum class LoaderFailure {
  RuntimeNotFound,    // nothing installed, or no usable folder: HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
  UnsupportedFolder,  // the browser's own install named as runtime: HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED)
  RuntimeUnusable,    // the DLL does not load or lacks the export
  CreationFailed,     // the runtime refused, at once or through its handler
};
struct LoaderError {
  LoaderFailure failure;
  std::uint32_t code;  // the HRESULT
  std::string text;
};
LoaderError loader_error(LoaderFailure failure, std::uint32_t code);

inline constexpr std::uint32_t hresult_file_not_found = 0x80070002;
inline constexpr std::uint32_t hresult_not_supported = 0x80070032;

// Overrides, as the vendor's loader honours them: the environment variable
// first; without it the policy value under HKLM, then HKCU,
// Software\Policies\Microsoft\Edge\WebView2\<setting>, named by the app's
// AppUserModelID, else by the exe's file name, else "*" (not for
// UserDataFolder).
enum class OverrideSetting {
  BrowserExecutableFolder,
  UserDataFolder,
  AdditionalBrowserArguments,
  ChannelSearchKind,
  ReleaseChannels,
};
std::string_view environment_variable(OverrideSetting setting);
std::string policy_key(OverrideSetting setting);

struct AppIdentity {
  std::optional<std::string> app_user_model_id;
  std::string exe_file_name;  // "veskor.exe"
};

struct OverrideSources {
  // An environment variable's value; empty counts as not set.
  std::function<std::optional<std::string>(std::string_view name)> environment;
  // A policy value (REG_SZ as it is, REG_DWORD in decimal).
  std::function<std::optional<std::string>(InstallScope root, const std::string& key, const std::string& value_name)>
      policy;
};

struct Overrides {
  std::optional<std::string> browser_executable_folder;
  std::optional<std::string> user_data_folder;
  std::optional<std::string> additional_browser_arguments;
  bool least_stable_first = false;
  std::vector<Channel> release_channels{Channel::Stable, Channel::Beta, Channel::Dev, Channel::Canary};
};

Overrides resolve_overrides(const OverrideSources& sources, const AppIdentity& app);

// "0,2" and the like: 0 Stable, 1 Beta, 2 Dev, 3 Canary; anything else is Stable.
std::vector<Channel> parse_release_channels(std::string_view list);

// The channels to try, in order.
std::vector<Channel> channel_search_order(const Overrides& overrides);

// <folder>\EBWebView\x64\EmbeddedBrowserWebView.dll: the x64 build, as this host is.
std::string runtime_dll_path(std::string_view runtime_folder);

// A fixed-version folder: a relative one is taken from the exe's folder; the
// browser's own install (…\Edge\Application\…) is refused.
std::expected<std::string, LoaderError> fixed_version_folder(std::string_view folder, std::string_view exe_folder);

struct InstallLookup {
  // ClientState\{guid} value "EBWebView" (32-bit registry view).
  std::function<std::optional<std::string>(InstallScope scope, Channel channel)> runtime_folder;
  // Clients\{guid} value "pv".
  std::function<std::optional<std::string>(InstallScope scope, Channel channel)> product_version;
  std::function<bool(const std::string& path)> file_exists;
};

struct InstalledRuntime {
  Channel channel;
  InstallScope scope;
  RuntimeVersion version;
  std::string dll_path;
};

std::optional<InstalledRuntime> find_installed_runtime(const std::vector<Channel>& order, const InstallLookup& lookup);

}  // namespace veskor::webview2
