#include "webshell/window_placement.h"

#include <algorithm>

namespace veskor::webshell {
namespace {

// Wide enough that no sum of 32-bit coordinates and sizes overflows.
struct Box {
  std::int64_t left;
  std::int64_t top;
  std::int64_t right;
  std::int64_t bottom;
};

Box box_of(const ScreenRect& area) {
  return {area.x, area.y, std::int64_t{area.x} + area.width, std::int64_t{area.y} + area.height};
}

std::int64_t overlap(const Box& a, const Box& b) {
  std::int64_t width = std::min(a.right, b.right) - std::max(a.left, b.left);
  std::int64_t height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return width > 0 && height > 0 ? width * height : 0;
}

// The gap between two boxes, across plus down; 0 when they touch or overlap.
// Not squared: far-off 32-bit corners would overflow.
std::int64_t distance(const Box& a, const Box& b) {
  std::int64_t dx = std::max<std::int64_t>({0, b.left - a.right, a.left - b.right});
  std::int64_t dy = std::max<std::int64_t>({0, b.top - a.bottom, a.top - b.bottom});
  return dx + dy;
}

// `start` moved so that [start, start + length) lies in [low, high), as far
// as it fits; a longer span starts at `low`.
std::int64_t fit(std::int64_t start, std::int64_t length, std::int64_t low, std::int64_t high) {
  return std::max(low, std::min(start, high - length));
}

}  // namespace

std::optional<WindowGeometry> geometry_to_restore(const WindowGeometry& saved, const PlacementBounds& bounds) {
  if (saved.width == 0 || saved.height == 0) return std::nullopt;
  if (saved.width > largest_restored_side || saved.height > largest_restored_side) return std::nullopt;

  WindowGeometry restored = saved;
  // The program never hides a window: one saved hidden comes back shown.
  restored.visible = true;
  std::int64_t width = std::max(saved.width, bounds.min_width);
  std::int64_t height = std::max(saved.height, bounds.min_height);
  std::int64_t x = saved.x;
  std::int64_t y = saved.y;

  std::vector<Box> areas;
  for (const auto& area : bounds.work_areas) {
    if (area.width > 0 && area.height > 0) areas.push_back(box_of(area));
  }
  if (!areas.empty()) {
    Box outer{x, y, x + width + bounds.frame_width, y + height + bounds.frame_height};
    // The area that shows most of the window, else the nearest one.
    const Box* target = &areas.front();
    std::int64_t shown = 0;
    for (const auto& area : areas) {
      if (auto part = overlap(outer, area); part > shown) {
        shown = part;
        target = &area;
      }
    }
    if (shown == 0) {
      for (const auto& area : areas) {
        if (distance(outer, area) < distance(outer, *target)) target = &area;
      }
    }
    std::int64_t area_width = target->right - target->left;
    std::int64_t area_height = target->bottom - target->top;
    bool too_wide = width + bounds.frame_width > area_width;
    bool too_high = height + bounds.frame_height > area_height;
    // Never below the minimum, which the system holds the window to anyway.
    if (too_wide) width = std::max<std::int64_t>({area_width - bounds.frame_width, bounds.min_width, 1});
    if (too_high) height = std::max<std::int64_t>({area_height - bounds.frame_height, bounds.min_height, 1});
    // A window partly shown stays where it was put; one shown nowhere, or
    // shrunk to its area, goes inside that area.
    if (shown == 0 || too_wide) x = fit(x, width + bounds.frame_width, target->left, target->right);
    if (shown == 0 || too_high) y = fit(y, height + bounds.frame_height, target->top, target->bottom);
  }
  restored.width = static_cast<std::uint32_t>(width);
  restored.height = static_cast<std::uint32_t>(height);
  restored.x = static_cast<std::int32_t>(x);
  restored.y = static_cast<std::int32_t>(y);
  restored.prev_x = restored.x;
  restored.prev_y = restored.y;
  return restored;
}

}  // namespace veskor::webshell
