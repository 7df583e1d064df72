// `Ready`: the pending-update slot, which holds the one update of the process
// that is downloaded, verified and waiting to be installed; in memory only.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "base/encoding.h"
#include "updates/available_update.h"

namespace veskor::updates {

struct PendingUpdate {
  AvailableUpdate update;
  Bytes installer;  // the whole download, verified once already
};

// The pending-update slot, behind its own lock. Each call is one step under the lock (look, put,
// copy the version text, take); the lock is never held longer.
class Ready {
 public:
  bool holds_update() const;
  // Fills an empty slot; a slot that already holds an update keeps it and
  // the given one is dropped (false).
  bool put(PendingUpdate pending);
  std::optional<std::string> version() const;
  // Empties the slot.
  std::optional<PendingUpdate> take();

 private:
  mutable std::mutex lock_;
  std::optional<PendingUpdate> slot_;
};

}  // namespace veskor::updates
