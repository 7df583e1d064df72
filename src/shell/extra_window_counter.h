// Labels of extra windows: "view-1", "view-2", ... once per run, never reused.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace veskor::shell {

// Lives in the application's managed state (one per run); safe from any
// thread without a lock.
class ExtraWindowCounter {
 public:
  std::string next_label();

 private:
  std::atomic<std::uint32_t> next_{1};
};

}  // namespace veskor::shell
