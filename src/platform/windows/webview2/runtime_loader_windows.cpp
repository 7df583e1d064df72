/*
 * Goes from the machine's settings to an environment in three steps: locate_runtime picks the DLL
 * and collects overrides, LoadedRuntime::load maps that DLL and resolves its creation export, and
 * create_environment calls the export with a completion handler. The search rules sit in
 * resolve_overrides and find_installed_runtime, to which this code supplies the actual
 * environment, registry and file lookups as callbacks. Values are narrow strings while those rules
 * run and wide strings at the Windows calls. Failures of the three steps travel back as a
 * LoaderError with an HRESULT in it.
 */
#include <shlobj.h>
#include <winver.h>

#include <vector>

#include "platform/windows/base/wide_text.h"
#include "platform/windows/webview2/environment_options.h"
#include "platform/windows/webview2/handler.h"
#include "platform/windows/webview2/runtime_loader.h"

namespace veskor::webview2 {

namespace {

// Must run directly after the failing call, since a later Windows call may overwrite the thread's
// last error.
std::uint32_t hresult_of_last_error() { return static_cast<std::uint32_t>(HRESULT_FROM_WIN32(GetLastError())); }

std::optional<std::string> environment_value(std::string_view name) {
  std::wstring wide_name = to_wide(name);
  // Without a buffer the call returns the size including the terminator, or 0 when the variable is
  // unset. The second call returns the length without it, so resize drops the terminator: for
  // "abc" the two results are 4 and 3.
  DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  size = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
  value.resize(size);
  return from_wide(value);
}

HKEY root_of(InstallScope scope) { return scope == InstallScope::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

// A REG_SZ as it is, a REG_DWORD in decimal.
std::optional<std::string> registry_value(HKEY root, const std::string& key, const std::string& name, DWORD view) {
  std::wstring wide_key = to_wide(key);
  std::wstring wide_name = to_wide(name);
  DWORD type = 0;
  DWORD size = 0;
  DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_DWORD | view;
  if (RegGetValueW(root, wide_key.c_str(), wide_name.c_str(), flags, &type, nullptr, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The size is in bytes. The vector starts zeroed, and the extra wchar_t leaves a terminator
  // behind the text.
  std::vector<std::uint8_t> data(size + sizeof(wchar_t));
  if (RegGetValueW(root, wide_key.c_str(), wide_name.c_str(), flags, &type, data.data(), &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  if (type == REG_DWORD) return std::to_string(*reinterpret_cast<const DWORD*>(data.data()));
  return from_wide(reinterpret_cast<const wchar_t*>(data.data()));
}

std::wstring own_exe_path() {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A result equal to the buffer size means the path was cut off, so the buffer doubles (260,
    // 520, 1040) and the call repeats. A failure returns 0, which ends the loop with an empty
    // path.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

AppIdentity own_identity() {
  AppIdentity app;
  PWSTR id = nullptr;
  // The id is there only if the process set one explicitly. CoTaskMemFree accepts null, so it can
  // run on either outcome.
  if (SUCCEEDED(GetCurrentProcessExplicitAppUserModelID(&id)) && id) app.app_user_model_id = from_wide(id);
  CoTaskMemFree(id);
  std::wstring exe = own_exe_path();
  // With no backslash, find_last_of gives npos and adding 1 wraps to 0, which keeps the whole
  // string.
  app.exe_file_name = from_wide(exe.substr(exe.find_last_of(L'\\') + 1));
  return app;
}

bool is_file(const std::string& path) {
  DWORD attributes = GetFileAttributesW(to_wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A fixed-version runtime is known by its DLL's product version.
std::expected<std::string, LoaderError> product_version(const std::wstring& dll) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(dll.c_str(), &ignored);
  if (size == 0) return std::unexpected(loader_error(LoaderFailure::RuntimeUnusable, hresult_of_last_error()));
  std::vector<std::uint8_t> info(size);
  if (!GetFileVersionInfoW(dll.c_str(), 0, size, info.data())) {
    return std::unexpected(loader_error(LoaderFailure::RuntimeUnusable, hresult_of_last_error()));
  }
  wchar_t* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion", reinterpret_cast<void**>(&text),
                      &length) ||
      length == 0) {
    return std::unexpected(loader_error(LoaderFailure::RuntimeUnusable,
                                        static_cast<std::uint32_t>(HRESULT_FROM_WIN32(ERROR_RESOURCE_TYPE_NOT_FOUND))));
  }
  // The reported length can include the terminating null, so the text is cut at the first one; if
  // there is none, npos keeps it whole.
  return from_wide(std::wstring_view(text, length).substr(0, std::wstring_view(text, length).find(L'\0')));
}

}  // namespace

std::expected<RuntimeLocation, LoaderError> locate_runtime() {
  // Policies are read through the process's default registry view (flag 0), unlike the
  // installation keys further down.
  OverrideSources sources{environment_value, [](InstallScope root, const std::string& key, const std::string& name) {
                            return registry_value(root_of(root), key, name, 0);
                          }};
  Overrides overrides = resolve_overrides(sources, own_identity());
  std::optional<std::wstring> user_data_folder;
  if (overrides.user_data_folder) user_data_folder = to_wide(*overrides.user_data_folder);
  std::optional<std::wstring> arguments;
  if (overrides.additional_browser_arguments) arguments = to_wide(*overrides.additional_browser_arguments);

  // A configured folder is final: if it is refused or holds no DLL, the error is returned and
  // installed runtimes are not tried.
  if (overrides.browser_executable_folder) {
    std::wstring exe = own_exe_path();
    auto folder =
        fixed_version_folder(*overrides.browser_executable_folder, from_wide(exe.substr(0, exe.find_last_of(L'\\'))));
    if (!folder) return std::unexpected(folder.error());
    std::string dll = runtime_dll_path(*folder);
    if (!is_file(dll)) return std::unexpected(loader_error(LoaderFailure::RuntimeNotFound, hresult_file_not_found));
    auto version = product_version(to_wide(dll));
    if (!version) return std::unexpected(version.error());
    return RuntimeLocation{to_wide(dll), *version, runtime_type_fixed_version, user_data_folder, arguments};
  }

  auto client_key = [](const char* kind, Channel channel) {
    return std::string("Software\\Microsoft\\EdgeUpdate\\") + kind + "\\" + std::string(channel_guid(channel));
  };
  // Both keys live in the 32-bit registry view, where the updater writes them.
  InstallLookup lookup{
      [&](InstallScope scope, Channel channel) {
        return registry_value(root_of(scope), client_key("ClientState", channel), "EBWebView", RRF_SUBKEY_WOW6432KEY);
      },
      [&](InstallScope scope, Channel channel) {
        return registry_value(root_of(scope), client_key("Clients", channel), "pv", RRF_SUBKEY_WOW6432KEY);
      },
      is_file};
  auto found = find_installed_runtime(channel_search_order(overrides), lookup);
  if (!found) return std::unexpected(loader_error(LoaderFailure::RuntimeNotFound, hresult_file_not_found));
  return RuntimeLocation{to_wide(found->dll_path), browser_version_string(found->version, found->channel),
                         runtime_type_installed, user_data_folder, arguments};
}

std::expected<std::string, LoaderError> runtime_version_string() {
  auto location = locate_runtime();
  if (!location) return std::unexpected(location.error());
  return location->version_string;
}

std::expected<LoadedRuntime, LoaderError> LoadedRuntime::load(const RuntimeLocation& location) {
  // The runtime's own folder first, for the DLLs it brings along.
  HMODULE module = LoadLibraryExW(location.dll_path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return std::unexpected(loader_error(LoaderFailure::RuntimeUnusable, hresult_of_last_error()));
  auto create = reinterpret_cast<CreateWebViewEnvironmentWithOptionsInternal>(
      reinterpret_cast<void*>(GetProcAddress(module, create_environment_export_name)));
  if (!create) {
    // Read before FreeLibrary, which may change the last error.
    std::uint32_t code = hresult_of_last_error();
    FreeLibrary(module);
    return std::unexpected(loader_error(LoaderFailure::RuntimeUnusable, code));
  }
  return LoadedRuntime(module, create, location);
}

// The emptied module_ makes the source's destructor return at once, so just one of the two objects
// decides about unloading.
LoadedRuntime::LoadedRuntime(LoadedRuntime&& other) noexcept
    : module_(std::exchange(other.module_, nullptr)), create_(other.create_), location_(std::move(other.location_)) {}

LoadedRuntime::~LoadedRuntime() {
  if (!module_) return;
  using CanUnloadNow = HRESULT(STDMETHODCALLTYPE*)();
  // If the DLL lacks this export there is no way to ask, and the module stays loaded.
  auto can_unload = reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(GetProcAddress(module_, "DllCanUnloadNow")));
  // Objects of the runtime may still be alive: then its code must stay.
  if (can_unload && can_unload() == S_OK) FreeLibrary(module_);
}

std::expected<void, LoaderError> LoadedRuntime::create_environment(const std::optional<std::wstring>& user_data_folder,
                                                                   EnvironmentCompletion done) {
  // This ComPtr owns the handler's first reference and drops it on return, so the engine must hold
  // a reference of its own to call Invoke later. If create_ refuses, the error is the return value
  // and this function does not call done itself.
  auto handler = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      [done = std::move(done)](HRESULT result, ICoreWebView2Environment* environment) {
        // Success without an environment is reported as E_POINTER, so that the error never carries
        // a success code.
        if (FAILED(result) || !environment) {
          done(std::unexpected(loader_error(LoaderFailure::CreationFailed,
                                            static_cast<std::uint32_t>(FAILED(result) ? result : E_POINTER))));
          return S_OK;
        }
        // share adds a reference to the borrowed pointer, and query asks the object itself whether
        // it supports the interface. The temporary's reference ends with the statement, which
        // leaves checked as the owner that is moved into done.
        auto checked = ComPtr<ICoreWebView2Environment>::share(environment).query<ICoreWebView2Environment>();
        if (!checked) {
          done(std::unexpected(loader_error(LoaderFailure::CreationFailed, static_cast<std::uint32_t>(E_NOINTERFACE))));
          return S_OK;
        }
        done(std::move(checked));
        return S_OK;
      });
  // An override of the user data folder replaces the program's choice.
  const std::optional<std::wstring>& folder =
      location_.user_data_folder_override ? location_.user_data_folder_override : user_data_folder;
  // The program asks for no browser arguments of its own: options go only
  // with the override's.
  ComPtr<ICoreWebView2EnvironmentOptions> options;
  if (location_.additional_browser_arguments)
    options = make_environment_options(*location_.additional_browser_arguments);
  // folder refers to the chosen optional, so its buffer stays valid during the call; a null
  // pointer says that neither the override nor the caller named a folder.
  HRESULT result =
      create_(true, location_.runtime_type, folder ? folder->c_str() : nullptr, options.get(), handler.get());
  if (FAILED(result)) {
    return std::unexpected(loader_error(LoaderFailure::CreationFailed, static_cast<std::uint32_t>(result)));
  }
  return {};
}

}  // namespace veskor::webview2
