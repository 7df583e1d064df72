#include "webshell/main_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace veskor::webshell {
namespace {

// A queue whose wakes are counted; the test drains it as the loop would.
struct CountedQueue {
  std::atomic<int> wakes = 0;
  std::atomic<bool> wake_works = true;
  MainQueue queue{[this] {
    ++wakes;
    return wake_works.load();
  }};
};

TEST(MainQueue, RunsTasksInTheOrderTheyWerePostedAndThoseTheyPostAfterThem) {
  CountedQueue counted;
  std::vector<int> ran;
  ASSERT_TRUE(counted.queue.post([&] {
    ran.push_back(1);
    counted.queue.post([&] { ran.push_back(4); });
  }));
  ASSERT_TRUE(counted.queue.post([&] { ran.push_back(2); }));
  ASSERT_TRUE(counted.queue.post([&] { ran.push_back(3); }));
  EXPECT_TRUE(ran.empty()) << "a task ran before the loop drained the queue";
  counted.queue.drain();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
}

TEST(MainQueue, WakesTheLoopOncePerIdleSpellAndAgainAfterAWakeThatFailed) {
  CountedQueue counted;
  counted.queue.post([] {});
  counted.queue.post([] {});
  EXPECT_EQ(counted.wakes, 1) << "a drain is on its way already";
  counted.queue.drain();
  counted.queue.post([] {});
  EXPECT_EQ(counted.wakes, 2);
  counted.queue.drain();

  counted.wake_works = false;
  int ran = 0;
  counted.queue.post([&] { ++ran; });
  counted.wake_works = true;
  counted.queue.post([&] { ++ran; });
  EXPECT_EQ(counted.wakes, 4) << "the wake that failed was not tried again";
  counted.queue.drain();
  EXPECT_EQ(ran, 2);
}

TEST(MainQueue, TakesTasksFromOtherThreadsEachInItsOrder) {
  constexpr int threads = 4;
  constexpr int tasks = 500;
  CountedQueue counted;
  std::vector<std::vector<int>> ran(threads);  // only the draining thread writes
  std::vector<std::thread> posters;
  posters.reserve(threads);
  for (int t = 0; t < threads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < tasks; ++i) ASSERT_TRUE(counted.queue.post([&, t, i] { ran[t].push_back(i); }));
    });
  }
  // Drains while the posters post, as the loop would.
  std::size_t total = 0;
  while (total < std::size_t{threads} * tasks) {
    counted.queue.drain();
    total = 0;
    for (const auto& one : ran) total += one.size();
    std::this_thread::yield();
  }
  for (auto& poster : posters) poster.join();
  for (int t = 0; t < threads; ++t) {
    SCOPED_TRACE(t);
    ASSERT_EQ(ran[t].size(), static_cast<std::size_t>(tasks));
    for (int i = 0; i < tasks; ++i) ASSERT_EQ(ran[t][i], i);
  }
}

TEST(MainQueue, RefusesTasksOnceClosedAndDropsTheOnesStillWaiting) {
  CountedQueue counted;
  auto waiting = std::make_shared<std::packaged_task<int()>>([] { return 1; });
  auto answer = waiting->get_future();
  ASSERT_TRUE(counted.queue.post([waiting] { (*waiting)(); }));
  waiting.reset();
  counted.queue.close();
  // The caller that waited learns that the loop has ended.
  EXPECT_THROW(answer.get(), std::future_error);

  bool ran = false;
  EXPECT_FALSE(counted.queue.post([&] { ran = true; }));
  EXPECT_FALSE(std::async(std::launch::async, [&] { return counted.queue.post([&] { ran = true; }); }).get());
  counted.queue.drain();
  EXPECT_FALSE(ran);
  EXPECT_EQ(counted.wakes, 1) << "the loop was woken after it ended";
}

}  // namespace
}  // namespace veskor::webshell
