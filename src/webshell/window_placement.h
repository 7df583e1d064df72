// Where a window goes back to: the saved geometry checked against the
// monitors the system has now. Backends give the work areas and apply the
// answer; every decision is made here.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "webshell/window.h"

namespace veskor::webshell {

// Physical pixels, in the coordinates of WindowGeometry's x and y.
struct ScreenRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// What a backend knows about where one of its windows may go.
struct PlacementBounds {
  // The part of each monitor that windows may use (without task bars and
  // docks); empty when the system tells nothing.
  std::vector<ScreenRect> work_areas;
  // What the frame adds to the inner size: x and y are the frame's corner.
  std::int32_t frame_width = 0;
  std::int32_t frame_height = 0;
  // The window's minimum inner size, physical pixels.
  std::uint32_t min_width = 0;
  std::uint32_t min_height = 0;
};

// No window of ours is larger than this on any side: a larger saved size is
// not one we wrote.
inline constexpr std::uint32_t largest_restored_side = 32767;

// The geometry to give a new window from its saved one, or nothing when the
// saved size is empty or absurd (the window keeps its defaults then). The
// answer is always visible; a window no work area shows is moved onto the
// nearest one, and a size larger than its work area is shrunk to it.
std::optional<WindowGeometry> geometry_to_restore(const WindowGeometry& saved, const PlacementBounds& bounds);

}  // namespace veskor::webshell
