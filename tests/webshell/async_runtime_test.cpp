#include "webshell/async_runtime.h"

#include <gtest/gtest.h>

#include <condition_variable>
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

}  // namespace
}  // namespace veskor::webshell
