// The engine's environment: one per process, made on the main thread when
// the first window asks for it, then shared by every window. Making it is
// asynchronous; windows asking meanwhile wait in line.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/native_path.h"
#include "platform/windows/webview2/abi.h"
#include "platform/windows/webview2/com_ptr.h"
#include "platform/windows/webview2/runtime_loader.h"

namespace veskor::platform {

class WebView2Environment {
 public:
  using Environment = webview2::ComPtr<webview2::ICoreWebView2Environment>;
  using Ready = std::function<void(std::expected<Environment, std::string>)>;

  // `user_data_folder`: where the engine keeps its profile; none: the
  // engine's default, beside the exe.
  explicit WebView2Environment(std::optional<NativePath> user_data_folder)
      : user_data_folder_(std::move(user_data_folder)) {}

  // Main thread, before each window: starts making the environment the
  // first time. An error known now (no runtime, a runtime that does not load,
  // a refused creation, a creation that failed earlier) comes back at once.
  std::expected<void, webview2::LoaderError> start();
  // After a successful start(): `ready` runs once the environment exists or
  // its creation failed, right away when that is known already.
  void when_ready(Ready ready);

 private:
  void finish(std::expected<Environment, webview2::LoaderError> made);

  enum class Phase { Idle, Creating, Ready, Failed };
  std::optional<NativePath> user_data_folder_;
  Phase phase_ = Phase::Idle;
  std::optional<webview2::LoadedRuntime> runtime_;
  Environment environment_;
  std::optional<webview2::LoaderError> failure_;
  std::vector<Ready> waiting_;
};

}  // namespace veskor::platform
