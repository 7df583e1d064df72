/*
 * Keeps at most one pending update under a mutex. The slot can change between two calls, so
 * callers must check each result.
 */
#include "updates/ready.h"

namespace veskor::updates {

bool Ready::holds_update() const {
  std::lock_guard guard(lock_);
  return slot_.has_value();
}

bool Ready::put(PendingUpdate pending) {
  std::lock_guard guard(lock_);
  if (slot_) return false;
  slot_ = std::move(pending);
  return true;
}

std::optional<std::string> Ready::version() const {
  std::lock_guard guard(lock_);
  if (!slot_) return std::nullopt;
  return slot_->update.version;
}

std::optional<PendingUpdate> Ready::take() {
  std::lock_guard guard(lock_);
  std::optional<PendingUpdate> out = std::move(slot_);
  // A moved-from optional still has a value, so this reset is what empties the slot.
  slot_.reset();
  return out;
}

}  // namespace veskor::updates
