/*
 * Tests the slot that holds one downloaded update until it is installed. put fills it only when
 * empty, version looks without removing, and take empties it, so whoever takes the update is its
 * single owner, across threads too.
 */
#include "updates/ready.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace veskor::updates {
namespace {

// Makes an update that differs from others by version alone, with a two-byte installer that the
// tests can recognise.
PendingUpdate pending(std::string version) {
  AvailableUpdate update{.version = std::move(version),
                         .current_version = "0.3.0",
                         .notes = std::nullopt,
                         .date = std::nullopt,
                         .download_url = parse_url("https://updates.test/x.exe").value(),
                         .signature = "",
                         .install = {},
                         .request = {}};
  return PendingUpdate{std::move(update), {0x4D, 0x5A}};
}

TEST(Ready, LookPutCopyTake) {
  Ready ready;
  EXPECT_FALSE(ready.holds_update());
  EXPECT_FALSE(ready.version());
  EXPECT_FALSE(ready.take());

  EXPECT_TRUE(ready.put(pending("0.3.1")));
  EXPECT_TRUE(ready.holds_update());
  EXPECT_EQ(ready.version(), "0.3.1");
  // A second put while holding keeps the first.
  EXPECT_FALSE(ready.put(pending("0.3.2")));
  EXPECT_EQ(ready.version(), "0.3.1");

  auto taken = ready.take();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->update.version, "0.3.1");
  EXPECT_EQ(taken->installer, (Bytes{0x4D, 0x5A}));
  EXPECT_FALSE(ready.holds_update());
  EXPECT_FALSE(ready.take());
}

TEST(Ready, OnlyOneOfManyConcurrentTakersGetsThePendingUpdate) {
  // Which thread wins depends on timing, so many rounds give a faulty take more chances to show.
  for (int round = 0; round < 50; ++round) {
    Ready ready;
    ASSERT_TRUE(ready.put(pending("0.3.1")));
    std::atomic<int> winners = 0;
    constexpr int taker_count = 8;
    std::vector<std::thread> takers;
    takers.reserve(taker_count);
    for (int i = 0; i < taker_count; ++i) {
      takers.emplace_back([&] {
        ready.version();  // a prompt copying the text meanwhile
        if (ready.take()) ++winners;
      });
    }
    // The slot is local to the round, so the threads must end before it does and before the
    // winners are counted.
    for (auto& t : takers) t.join();
    EXPECT_EQ(winners, 1);
    EXPECT_FALSE(ready.holds_update());
  }
}

}  // namespace
}  // namespace veskor::updates
