/*
 * Converts window geometries to JSON and back, and carries them through a run. init() fills
 * states_ from the file, a new window is placed from its entry there, window events refresh the
 * entry, and on_exit() asks the open windows once more before writing the map. lock_ guards
 * states_ and is released before the application handle is called or the file is touched. Labels
 * read from the file but not opened in this run stay in the map and are written back.
 */
#include "webshell/window_state.h"

#include <limits>

#include "base/atomic_file.h"
#include "base/binary_file.h"
#include "base/file_system.h"
#include "webshell/app_handle.h"
#include "webshell/window_placement.h"

namespace veskor::webshell {
namespace {

// Checks the range before narrowing: for a 32-bit unsigned T, 4294967295 passes while 4294967296
// and -1 give nothing. A number written with a fraction, even 800.0, is no integer to the JSON
// library and is refused.
template <class T>
std::optional<T> integer(const Json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  // Unsigned values are handled apart because one above the signed 64-bit maximum would turn
  // negative when read as int64_t.
  if (value.is_number_unsigned()) {
    auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
    return static_cast<T>(number);
  }
  auto number = value.get<std::int64_t>();
  if (number < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
      number > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
    return std::nullopt;
  }
  return static_cast<T>(number);
}

std::optional<WindowGeometry> geometry_from(const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  // A missing key yields null, which integer() refuses, so absent and mistyped numbers end the
  // same way. value() needs an object, hence the check before it.
  auto width = integer<std::uint32_t>(entry.value("width", Json()));
  auto height = integer<std::uint32_t>(entry.value("height", Json()));
  auto x = integer<std::int32_t>(entry.value("x", Json()));
  auto y = integer<std::int32_t>(entry.value("y", Json()));
  auto prev_x = integer<std::int32_t>(entry.value("prev_x", Json()));
  auto prev_y = integer<std::int32_t>(entry.value("prev_y", Json()));
  if (!width || !height || !x || !y || !prev_x || !prev_y) return std::nullopt;
  for (const char* flag : {"maximized", "visible", "decorated", "fullscreen"}) {
    // contains() must come first: operator[] on a const JSON object requires the key to exist.
    if (!entry.contains(flag) || !entry[flag].is_boolean()) return std::nullopt;
  }
  // Filled by position, so the order must follow the members of WindowGeometry; swapping two of
  // the same type would still compile.
  return WindowGeometry{*width,
                        *height,
                        *x,
                        *y,
                        *prev_x,
                        *prev_y,
                        entry["maximized"].get<bool>(),
                        entry["visible"].get<bool>(),
                        entry["decorated"].get<bool>(),
                        entry["fullscreen"].get<bool>()};
}

}  // namespace

OrderedJson window_state_to_json(const std::map<std::string, WindowGeometry>& states) {
  // Made an object explicitly, so that no windows give {} and not null.
  OrderedJson file = OrderedJson::object();
  for (const auto& [label, g] : states) {
    OrderedJson entry;
    entry["width"] = g.width;
    entry["height"] = g.height;
    entry["x"] = g.x;
    entry["y"] = g.y;
    entry["prev_x"] = g.prev_x;
    entry["prev_y"] = g.prev_y;
    entry["maximized"] = g.maximized;
    entry["visible"] = g.visible;
    entry["decorated"] = g.decorated;
    entry["fullscreen"] = g.fullscreen;
    file[label] = std::move(entry);
  }
  return file;
}

std::map<std::string, WindowGeometry> window_state_from_json(std::string_view text) {
  std::map<std::string, WindowGeometry> states;
  // The last argument turns exceptions off: malformed text becomes a discarded value, which fails
  // the object test below.
  Json file = Json::parse(text, nullptr, false);
  if (!file.is_object()) return states;
  for (const auto& [label, entry] : file.items()) {
    if (auto geometry = geometry_from(entry)) states.emplace(label, *geometry);
  }
  return states;
}

std::map<std::string, WindowGeometry> read_window_state(const NativePath& file) {
  // Looked at before it is opened: opening a FIFO would wait for a writer.
  auto size = regular_file_size(file);
  if (!size || *size > window_state_file_limit) return {};
  // One byte more than the limit tells a file that grew meanwhile.
  auto text = read_file_prefix(file, window_state_file_limit + 1);
  if (!text || text->size() > window_state_file_limit) return {};
  return window_state_from_json(*text);
}

WindowStateFacility::WindowStateFacility(std::optional<NativePath> file) : file_(std::move(file)) {}

Status WindowStateFacility::init(const AppHandle&) {
  if (!file_) return {};
  // A missing, unreadable or foreign file only means no saved state.
  auto states = read_window_state(*file_);
  std::lock_guard lock(lock_);
  states_ = std::move(states);
  return {};
}

// The entry is copied out so that the lock is free when the window is moved; a Moved or Resized
// event raised by set_geometry() could otherwise reach remember() on a thread that already holds
// it.
void WindowStateFacility::on_window_created(const AppHandle& app, const std::string& label) {
  std::optional<WindowGeometry> saved;
  {
    std::lock_guard lock(lock_);
    if (auto found = states_.find(label); found != states_.end()) saved = found->second;
  }
  if (!saved) return;
  // Monitors come and go between runs: the saved place is checked against
  // the ones there are now. Without them the saved place is taken as it is.
  auto bounds = app.placement_bounds(label);
  // Even with empty bounds a zero size or a side above 32767 is refused.
  auto restored = geometry_to_restore(*saved, bounds ? *bounds : PlacementBounds{});
  // Restoring is best effort: a window that refuses keeps its defaults.
  if (restored) (void)app.set_geometry(label, *restored);
}

// CloseRequested is the last chance to ask for the geometry, since the native window is gone when
// Destroyed comes.
void WindowStateFacility::on_window_event(const AppHandle& app, const std::string& label, WindowEvent event) {
  if (event == WindowEvent::Moved || event == WindowEvent::Resized || event == WindowEvent::CloseRequested) {
    remember(app, label);
  }
}

void WindowStateFacility::remember(const AppHandle& app, const std::string& label) {
  auto geometry = app.geometry(label);
  // A window that cannot tell its geometry keeps the entry it had.
  if (!geometry) return;
  std::lock_guard lock(lock_);
  states_[label] = *geometry;
}

void WindowStateFacility::on_exit(const AppHandle& app) {
  for (const auto& label : app.window_labels()) remember(app, label);
  if (!file_) return;
  std::string text;
  {
    std::lock_guard lock(lock_);
    text = window_state_to_json(states_).dump(2);
  }
  // Losing the state is harmless; a torn file is not: write atomically.
  (void)write_file_atomically(*file_, text);
}

}  // namespace veskor::webshell
