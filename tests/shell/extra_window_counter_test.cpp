#include "shell/extra_window_counter.h"

#include <gtest/gtest.h>

#include <latch>
#include <set>
#include <thread>
#include <vector>

namespace veskor::shell {
namespace {

TEST(ExtraWindowCounter, CountsFromOneInDecimal) {
  ExtraWindowCounter counter;
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(counter.next_label(), "view-" + std::to_string(n));
}

TEST(ExtraWindowCounter, EachRunStartsAgainAtOne) {
  EXPECT_EQ(ExtraWindowCounter().next_label(), "view-1");
  EXPECT_EQ(ExtraWindowCounter().next_label(), "view-1");
}

TEST(ExtraWindowCounter, ConcurrentThreadsGetDistinctLabels) {
  constexpr int threads = 8;
  constexpr int per_thread = 500;
  ExtraWindowCounter counter;
  std::vector<std::vector<std::string>> labels(threads);
  std::latch start(threads);
  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < per_thread; ++i) labels[t].push_back(counter.next_label());
    });
  }
  for (std::thread& worker : workers) worker.join();

  std::set<std::string> all;
  for (const auto& some : labels) all.insert(some.begin(), some.end());
  std::set<std::string> expected;
  for (int n = 1; n <= threads * per_thread; ++n) expected.insert("view-" + std::to_string(n));
  EXPECT_EQ(all, expected);
}

}  // namespace
}  // namespace veskor::shell
