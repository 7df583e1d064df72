// The shell's windows by label (main thread only). A window leaves the table
// the moment it is destroyed; its object lives on, unreachable, until the
// shell frees it outside the backend's callback.
#pragma once

#include <expected>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "webshell/platform_window.h"

namespace veskor::webshell {

// The one error for an operation on a label that names no window.
std::string no_window_error(std::string_view label);
std::string duplicate_window_error(std::string_view label);

class WindowTable {
 public:
  struct Entry {
    std::unique_ptr<WindowEvents> events;
    // Declared last, so deleted first: the events outlive the window.
    std::unique_ptr<PlatformWindow> window;
  };

  bool contains(std::string_view label) const;
  std::expected<PlatformWindow*, std::string> find(std::string_view label) const;
  // Refused when the label is taken; the entry is then dropped.
  Status add(std::string label, Entry entry);
  // Takes the window whose events these are out of the table; false when it
  // is not there (any more). It stays alive until free_retired().
  bool retire(std::string_view label, const WindowEvents& events);
  void free_retired();
  std::vector<std::string> labels() const;

 private:
  std::map<std::string, Entry, std::less<>> windows_;
  std::vector<Entry> retired_;
};

}  // namespace veskor::webshell
