// libFuzzer target for the window-state file: arbitrary bytes as its text.
// What is read back, written out and read again, is the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "webshell/window_state.h"

namespace veskor::webshell {

bool operator==(const WindowGeometry& a, const WindowGeometry& b) {
  return a.width == b.width && a.height == b.height && a.x == b.x && a.y == b.y && a.prev_x == b.prev_x &&
         a.prev_y == b.prev_y && a.maximized == b.maximized && a.visible == b.visible && a.decorated == b.decorated &&
         a.fullscreen == b.fullscreen;
}

}  // namespace veskor::webshell

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veskor::webshell;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto states = window_state_from_json(text);
  auto again = window_state_from_json(window_state_to_json(states).dump(2));
  veskor::fuzz::require(again == states, "window states written out read back the same");
  return 0;
}
