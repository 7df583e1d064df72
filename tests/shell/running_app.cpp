/*
 * Builds and runs the application on a second thread and hands its handle back to the test thread
 * through a promise. The constructor returns only when the build has succeeded or failed; after
 * that the test works through the handle, tasks posted to the loop and the shared record.
 */
#include "running_app.h"

#include <gtest/gtest.h>

#include <future>

#include "shell/extra_window_counter.h"

namespace veskor::shell::testing {

using namespace std::chrono_literals;

RunningApp::RunningApp(webshell::SetupStep setup, const std::function<void(Record&)>& prepare) {
  // Runs before the thread starts, so nothing else can use the record yet.
  if (prepare) prepare(*record_);
  std::promise<std::optional<webshell::AppHandle>> started;
  auto handle = started.get_future();
  // The loop thread builds the application too: the shell takes the thread
  // that built it for its main thread.
  loop_ = std::thread([this, setup = std::move(setup), started = std::move(started)]() mutable {
    auto backend = std::make_unique<veskor::testing::HeadlessBackend>(record_);
    backend_ = backend.get();
    webshell::Builder builder;
    builder.manage(std::make_shared<ExtraWindowCounter>());
    builder.setup(std::move(setup));
    auto app = builder.build(webshell::AppConfig{}, std::move(backend), {"veskor"});
    if (!app) {
      ADD_FAILURE() << app.error();
      started.set_value(std::nullopt);
      return;
    }
    started.set_value(app->handle());
    result_ = app->run();
  });
  handle_ = handle.get();
}

RunningApp::~RunningApp() {
  // There is no handle when the build failed, and no thread to join after finish().
  if (handle_) handle_->request_exit(0);
  if (loop_.joinable()) loop_.join();
}

std::optional<std::expected<int, std::string>> RunningApp::finish() {
  // Joining first makes result_ readable without a lock, since the loop thread writes it last.
  if (loop_.joinable()) loop_.join();
  return result_;
}

void RunningApp::call_on_main(const std::function<void(veskor::testing::HeadlessBackend&)>& task) {
  // Shared with the posted task, so one that runs after the time-out still has a promise to
  // fulfil.
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  handle_->post_to_main([done, task, backend = backend_] {
    task(*backend);
    done->set_value();
  });
  ASSERT_EQ(finished.wait_for(10s), std::future_status::ready) << "the loop did not run the task";
}

bool RunningApp::wait_for(const std::function<bool(const Record&)>& condition) {
  std::unique_lock lock(record_->mutex);
  return record_->changed.wait_for(lock, 10s, [&] { return condition(*record_); });
}

}  // namespace veskor::shell::testing
