// Runs a clean-up step when the scope ends, however it ends: the one way to
// undo a step that has no owner type of its own (a temporary name, a changed
// folder or environment variable).
#pragma once

#include <concepts>
#include <utility>

namespace veskor {

template <std::invocable Cleanup>
class [[nodiscard]] ScopeGuard {
 public:
  explicit ScopeGuard(Cleanup cleanup) : cleanup_(std::move(cleanup)) {}
  ~ScopeGuard() {
    if (armed_) cleanup_();
  }
  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;

  // The step is no longer needed: nothing runs at the end of the scope.
  void dismiss() { armed_ = false; }

 private:
  Cleanup cleanup_;
  bool armed_ = true;
};

}  // namespace veskor
