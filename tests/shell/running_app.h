// An application on the headless backend whose event loop runs on a thread of
// its own, so a test can play the engine and wait for what the program does.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "headless_backend.h"
#include "webshell/builder.h"

namespace veskor::shell::testing {

class RunningApp {
 public:
  using Record = veskor::testing::HeadlessBackend::Record;

  // `prepare` adjusts the backend's record before the application is built.
  explicit RunningApp(webshell::SetupStep setup, const std::function<void(Record&)>& prepare = {});
  // Ends the loop and waits for it; the application goes with its last handle.
  ~RunningApp();
  RunningApp(const RunningApp&) = delete;
  RunningApp& operator=(const RunningApp&) = delete;

  const webshell::AppHandle& handle() const { return *handle_; }
  Record& record() { return *record_; }
  // The loop's result once it has ended by itself (a failed setup step).
  std::optional<std::expected<int, std::string>> finish();

  // Runs `task` on the loop thread, with the backend to play the engine, and waits for it.
  void call_on_main(const std::function<void(veskor::testing::HeadlessBackend&)>& task);
  // Waits, at most 10 s, until `condition` holds for the record; false on time-out.
  bool wait_for(const std::function<bool(const Record&)>& condition);

 private:
  std::shared_ptr<Record> record_ = std::make_shared<Record>();
  veskor::testing::HeadlessBackend* backend_ = nullptr;
  std::optional<webshell::AppHandle> handle_;
  std::optional<std::expected<int, std::string>> result_;
  std::thread loop_;
};

}  // namespace veskor::shell::testing
