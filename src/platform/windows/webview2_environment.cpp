#include "platform/windows/webview2_environment.h"

#include <utility>

#include "base/file_system.h"

namespace veskor::platform {

std::expected<void, webview2::LoaderError> WebView2Environment::start() {
  if (phase_ == Phase::Failed) return std::unexpected(*failure_);
  if (phase_ != Phase::Idle) return {};
  auto location = webview2::locate_runtime();
  if (!location) return std::unexpected(location.error());
  auto loaded = webview2::LoadedRuntime::load(*location);
  if (!loaded) return std::unexpected(loaded.error());
  runtime_.emplace(std::move(*loaded));
  std::optional<std::wstring> folder;
  if (user_data_folder_) {
    // A folder that cannot be made is left to the engine, which answers it
    // with its own documented error.
    (void)create_folders(*user_data_folder_);
    folder = *user_data_folder_;
  }
  // Set first: a runtime may complete inside the call.
  phase_ = Phase::Creating;
  auto started = runtime_->create_environment(folder, [this](auto made) { finish(std::move(made)); });
  if (!started) {
    // Refused at once: the next window tries again.
    if (phase_ == Phase::Creating) phase_ = Phase::Idle;
    return std::unexpected(started.error());
  }
  return {};
}

void WebView2Environment::when_ready(Ready ready) {
  switch (phase_) {
    case Phase::Ready:
      ready(environment_);
      return;
    case Phase::Failed:
      ready(std::unexpected(failure_->text));
      return;
    case Phase::Idle:
    case Phase::Creating:
      waiting_.push_back(std::move(ready));
      return;
  }
}

void WebView2Environment::finish(std::expected<Environment, webview2::LoaderError> made) {
  if (made) {
    environment_ = std::move(*made);
    phase_ = Phase::Ready;
  } else {
    failure_ = made.error();
    phase_ = Phase::Failed;
  }
  // A window may be made from a callback: the line is taken first.
  auto waiting = std::exchange(waiting_, {});
  for (auto& ready : waiting) when_ready(std::move(ready));
}

}  // namespace veskor::platform
