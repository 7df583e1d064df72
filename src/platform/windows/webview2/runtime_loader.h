// Finds the installed engine runtime (see runtime_search.h for the order),
// loads its DLL and creates the environment through the DLL's own export,
// without the vendor's loader DLL. Errors are values: a missing runtime is
// LoaderFailure::RuntimeNotFound, which the caller answers with the
// missing-runtime dialog.
#pragma once

#include <windows.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "platform/windows/webview2/abi.h"
#include "platform/windows/webview2/com_ptr.h"
#include "platform/windows/webview2/runtime_search.h"

namespace veskor::webview2 {

struct RuntimeLocation {
  std::wstring dll_path;
  std::string version_string;  // as the vendor's loader reports it: "120.0.2210.91", "121.0.2277.4 beta"
  std::int32_t runtime_type;   // runtime_type_installed or runtime_type_fixed_version
  std::optional<std::wstring> user_data_folder_override;
  std::optional<std::wstring> additional_browser_arguments;  // from the overrides
};

// Where the runtime is now, overrides applied; nothing is loaded.
std::expected<RuntimeLocation, LoaderError> locate_runtime();

// The engine version for the user agent; asked anew each time, so a runtime
// that updated itself shows its new version.
std::expected<std::string, LoaderError> runtime_version_string();

using EnvironmentCompletion = std::function<void(std::expected<ComPtr<ICoreWebView2Environment>, LoaderError>)>;

// The runtime DLL, loaded. It stays loaded while the runtime says its
// objects are alive (DllCanUnloadNow), which for a running engine is the
// life of the process.
class LoadedRuntime {
 public:
  static std::expected<LoadedRuntime, LoaderError> load(const RuntimeLocation& location);

  LoadedRuntime(LoadedRuntime&& other) noexcept;
  LoadedRuntime& operator=(LoadedRuntime&&) = delete;
  LoadedRuntime(const LoadedRuntime&) = delete;
  ~LoadedRuntime();

  // Starts creating the environment. A refusal comes back at once; otherwise
  // `done` runs later from this thread's message loop (COM must be in an STA
  // here), with the environment or the runtime's error.
  std::expected<void, LoaderError> create_environment(const std::optional<std::wstring>& user_data_folder,
                                                      EnvironmentCompletion done);

 private:
  LoadedRuntime(HMODULE module, CreateWebViewEnvironmentWithOptionsInternal create, RuntimeLocation location)
      : module_(module), create_(create), location_(std::move(location)) {}

  HMODULE module_;
  CreateWebViewEnvironmentWithOptionsInternal create_;
  RuntimeLocation location_;
};

}  // namespace veskor::webview2
