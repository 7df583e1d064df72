#include "webshell/async_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>

namespace veskor::webshell {
namespace {

TEST(AsyncRuntime, RunsTasksConcurrentlyOnItsWorkers) {
  AsyncRuntime runtime(2);
  // Both tasks must be running at once for the latch to open.
  std::latch both(2);
  std::atomic<int> done = 0;
  for (int i = 0; i < 2; ++i) {
    runtime.spawn([&] {
      both.arrive_and_wait();
      ++done;
    });
  }
  EXPECT_EQ(runtime.block_on([&] { return 7; }), 7);
  while (done < 2) std::this_thread::yield();
}

TEST(AsyncRuntime, BlockOnGivesTheResultOfItsWork) {
  AsyncRuntime runtime(1);
  auto caller = std::this_thread::get_id();
  auto worker = runtime.block_on([] { return std::this_thread::get_id(); });
  EXPECT_NE(worker, caller);
}

}  // namespace
}  // namespace veskor::webshell
