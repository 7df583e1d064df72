// The window-state facility: restores each window's size, position and state
// when it is created and keeps them, by window label, in one JSON file that
// is written when the program ends.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/native_path.h"
#include "webshell/facility.h"

namespace veskor::webshell {

// The file's layout: one object per label, keys in this order.
OrderedJson window_state_to_json(const std::map<std::string, WindowGeometry>& states);
// Entries that are not complete, well-typed objects are skipped; a file that
// is not such an object gives nothing.
std::map<std::string, WindowGeometry> window_state_from_json(std::string_view text);

// A few hundred bytes per window: a larger file is not one we wrote.
inline constexpr std::uintmax_t window_state_file_limit = 1 << 20;

// The saved states; nothing when the file is missing, is no regular file, is
// larger than window_state_file_limit, or cannot be read.
std::map<std::string, WindowGeometry> read_window_state(const NativePath& file);

class WindowStateFacility final : public Facility {
 public:
  // `file` absent: the facility keeps state in memory only.
  explicit WindowStateFacility(std::optional<NativePath> file);

  std::string_view name() const override { return "window-state"; }
  Status init(const AppHandle& app) override;
  void on_window_created(const AppHandle& app, const std::string& label) override;
  void on_window_event(const AppHandle& app, const std::string& label, WindowEvent event) override;
  void on_exit(const AppHandle& app) override;

 private:
  void remember(const AppHandle& app, const std::string& label);

  std::optional<NativePath> file_;
  std::mutex lock_;
  std::map<std::string, WindowGeometry> states_;
};

}  // namespace veskor::webshell
