/*
 * Holds windows by label and takes them through three steps: add(), retire() when the native
 * window is gone, and free_retired() to delete the objects. A retired label is free at once, so a
 * new window may carry it while the old object still exists.
 */
#include "webshell/window_table.h"

namespace veskor::webshell {

std::string no_window_error(std::string_view label) { return "no window labelled '" + std::string(label) + "'"; }

std::string duplicate_window_error(std::string_view label) {
  return "a window labelled '" + std::string(label) + "' already exists";
}

bool WindowTable::contains(std::string_view label) const { return windows_.contains(label); }

// The pointer is borrowed; the table keeps ownership, and free_retired() ends it for a retired
// window.
std::expected<PlatformWindow*, std::string> WindowTable::find(std::string_view label) const {
  auto found = windows_.find(label);
  if (found == windows_.end()) return std::unexpected(no_window_error(label));
  return found->second.window.get();
}

Status WindowTable::add(std::string label, Entry entry) {
  if (windows_.contains(label)) return std::unexpected(duplicate_window_error(label));
  windows_.emplace(std::move(label), std::move(entry));
  return {};
}

bool WindowTable::retire(std::string_view label, const WindowEvents& events) {
  auto found = windows_.find(label);
  // The label alone is not enough: a late report from an old window must not remove a newer one
  // that has taken its label.
  if (found == windows_.end() || found->second.events.get() != &events) return false;
  retired_.push_back(std::move(found->second));
  windows_.erase(found);
  return true;
}

void WindowTable::free_retired() {
  // Moved out first: a window's destructor must not see the list half cleared.
  std::vector<Entry> retired = std::move(retired_);
  retired_.clear();
}

std::vector<std::string> WindowTable::labels() const {
  std::vector<std::string> labels;
  labels.reserve(windows_.size());
  for (const auto& [label, entry] : windows_) labels.push_back(label);
  return labels;
}

}  // namespace veskor::webshell
