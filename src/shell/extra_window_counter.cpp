#include "shell/extra_window_counter.h"

namespace veskor::shell {

std::string ExtraWindowCounter::next_label() {
  // Relaxed is enough: only distinct values matter, nothing is published with them.
  std::uint32_t number = next_.fetch_add(1, std::memory_order_relaxed);
  return "view-" + std::to_string(number);
}

}  // namespace veskor::shell
