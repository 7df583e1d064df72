#include "webshell/window_placement.h"

#include <gtest/gtest.h>

#include <limits>

namespace veskor::webshell {
namespace {

WindowGeometry saved(std::uint32_t width, std::uint32_t height, std::int32_t x, std::int32_t y, bool maximized = false,
                     bool visible = true) {
  return {width, height, x, y, x, y, maximized, visible, true, false};
}

// One 1920x1200 monitor with a 40-pixel task bar at the top, and a second
// one to its right; frames of 16x39 as Windows draws them at 100 %.
PlacementBounds two_monitors() { return {{{0, 40, 1920, 1160}, {1920, 0, 1280, 1024}}, 16, 39, 900, 600}; }

struct Restored {
  std::uint32_t width;
  std::uint32_t height;
  std::int32_t x;
  std::int32_t y;
};

TEST(GeometryToRestore, KeepsWhatAMonitorShowsAndBringsTheRestBack) {
  constexpr auto int_max = std::numeric_limits<std::int32_t>::max();
  constexpr auto int_min = std::numeric_limits<std::int32_t>::min();
  struct Case {
    const char* name;
    WindowGeometry saved;
    std::optional<Restored> restored;  // absent: the window keeps its defaults
  } cases[] = {
      {"shown on the first monitor", saved(1000, 700, 40, 80), Restored{1000, 700, 40, 80}},
      {"shown on the second monitor", saved(1000, 700, 2000, 100), Restored{1000, 700, 2000, 100}},
      {"partly off the right edge stays", saved(1000, 700, 3000, 100), Restored{1000, 700, 3000, 100}},
      {"across both monitors stays", saved(1000, 700, 1500, 100), Restored{1000, 700, 1500, 100}},
      {"under the task bar but shown stays", saved(1000, 700, 40, 0), Restored{1000, 700, 40, 0}},
      {"monitor gone to the right", saved(1000, 700, 6000, 200), Restored{1000, 700, 3200 - 1016, 200}},
      {"monitor gone to the left", saved(1000, 700, -3000, 300), Restored{1000, 700, 0, 300}},
      {"monitor gone below", saved(1000, 700, 100, 5000), Restored{1000, 700, 100, 1200 - 739}},
      {"monitor gone above", saved(1000, 700, 100, -2000), Restored{1000, 700, 100, 40}},
      {"far corner", saved(1000, 700, int_max, int_min), Restored{1000, 700, 3200 - 1016, 0}},
      {"wider than the work area", saved(2500, 700, 100, 100), Restored{1920 - 16, 700, 0, 100}},
      {"higher than the work area", saved(1000, 1500, 100, 100), Restored{1000, 1160 - 39, 100, 40}},
      {"larger than the work area and gone", saved(5000, 5000, -9000, -9000), Restored{1904, 1121, 0, 40}},
      {"below the minimum", saved(300, 200, 40, 80), Restored{900, 600, 40, 80}},
      {"hidden comes back shown", saved(1000, 700, 40, 80, false, false), Restored{1000, 700, 40, 80}},
      {"maximized keeps its normal rectangle", saved(1000, 700, 40, 80, true), Restored{1000, 700, 40, 80}},
      {"zero", saved(0, 0, 40, 80), std::nullopt},
      {"zero width", saved(0, 700, 40, 80), std::nullopt},
      {"zero height", saved(1000, 0, 40, 80), std::nullopt},
      {"huge", saved(4294967295u, 4294967295u, 40, 80), std::nullopt},
      {"just over the largest side", saved(largest_restored_side + 1, 700, 40, 80), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto restored = geometry_to_restore(c.saved, two_monitors());
    ASSERT_EQ(restored.has_value(), c.restored.has_value());
    if (!restored) continue;
    EXPECT_EQ(restored->width, c.restored->width);
    EXPECT_EQ(restored->height, c.restored->height);
    EXPECT_EQ(restored->x, c.restored->x);
    EXPECT_EQ(restored->y, c.restored->y);
    EXPECT_EQ(restored->prev_x, restored->x);
    EXPECT_EQ(restored->prev_y, restored->y);
    EXPECT_TRUE(restored->visible);
    EXPECT_EQ(restored->maximized, c.saved.maximized);
    EXPECT_EQ(restored->decorated, c.saved.decorated);
  }
}

TEST(GeometryToRestore, WithoutWorkAreasTakesTheSavedPlace) {
  struct Case {
    const char* name;
    PlacementBounds bounds;
  } cases[] = {
      {"none", {}},
      {"only empty ones", {{{0, 0, 0, 0}, {100, 100, -5, 10}}, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto restored = geometry_to_restore(saved(1000, 700, 50000, -40000, false, false), c.bounds);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->x, 50000);
    EXPECT_EQ(restored->y, -40000);
    EXPECT_EQ(restored->width, 1000u);
    EXPECT_TRUE(restored->visible);
  }
}

}  // namespace
}  // namespace veskor::webshell
