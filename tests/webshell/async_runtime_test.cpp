#include "webshell/async_runtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>

namespace veskor::webshell {
namespace {

TEST(AsyncRuntime, RunsTasksConcurrentlyOnItsWorkers) {
  AsyncRuntime runtime(2);
  // Each task waits until both are running: only concurrent workers finish.
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
  int done = 0;
  for (int i = 0; i < 2; ++i) {
    runtime.spawn([&] {
      std::unique_lock lock(mutex);
      ++running;
      changed.notify_all();
      changed.wait(lock, [&] { return running == 2; });
      ++done;
      changed.notify_all();
    });
  }
  std::unique_lock lock(mutex);
  EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return done == 2; }));
}

TEST(AsyncRuntime, BlockOnGivesTheResultOfItsWorkFromAWorker) {
  AsyncRuntime runtime(1);
  EXPECT_EQ(runtime.block_on([] { return 7; }), 7);
  auto worker = runtime.block_on([] { return std::this_thread::get_id(); });
  EXPECT_NE(worker, std::this_thread::get_id());
}

// Fulfils its promise when the thread it lives on ends (as a thread_local).
struct ThreadEnd {
  std::shared_ptr<std::promise<void>> ended;
  ~ThreadEnd() {
    if (ended) ended->set_value();
  }
};

// A task may hold the last reference to the application and with it to the
// runtime: the worker then destroys its own runtime and must still end cleanly.
// The fault this guards against shows under the address and thread sanitizers.
TEST(AsyncRuntime, AWorkerEndsCleanlyAfterItsTaskDroppedTheLastReferenceToTheRuntime) {
#ifdef _WIN32
  // Under Wine, a MinGW program whose detached thread runs thread_local
  // destructors while the process exits crashes, whatever the runtime does.
  GTEST_SKIP() << "needs thread_local destructors of detached threads at process exit";
#endif
  auto runtime = std::make_shared<AsyncRuntime>(2);
  auto worker_ended = std::make_shared<std::promise<void>>();
  auto ended = worker_ended->get_future();
  std::promise<void> may_return;
  runtime->spawn([keep = runtime, worker_ended, go = may_return.get_future().share()] {
    thread_local ThreadEnd end;
    end.ended = worker_ended;
    go.wait();
  });
  runtime.reset();
  // From here the task holds the only reference.
  may_return.set_value();
  EXPECT_EQ(ended.wait_for(std::chrono::seconds(20)), std::future_status::ready)
      << "the worker that destroyed its runtime did not end";
}

}  // namespace
}  // namespace veskor::webshell
