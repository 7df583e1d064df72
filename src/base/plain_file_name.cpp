#include "base/plain_file_name.h"

#include <algorithm>
#include <array>

#include "base/ascii.h"

namespace veskor {
namespace {

// The device names, lower case; superscript one, two and three in UTF-8
// (Windows reads them as digits there).
constexpr std::array<std::string_view, 32> device_names = {
    "con",         "prn",         "aux",         "nul",  "conin$", "conout$",     "com0",        "com1",
    "com2",        "com3",        "com4",        "com5", "com6",   "com7",        "com8",        "com9",
    "com\xc2\xb9", "com\xc2\xb2", "com\xc2\xb3", "lpt0", "lpt1",   "lpt2",        "lpt3",        "lpt4",
    "lpt5",        "lpt6",        "lpt7",        "lpt8", "lpt9",   "lpt\xc2\xb9", "lpt\xc2\xb2", "lpt\xc2\xb3",
};

// Windows looks at the name before its first dot, without trailing
// spaces: "nul.txt" and "CON .log" are devices too.
bool is_device_name(std::string_view component) {
  std::string_view stem = component.substr(0, component.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  return std::ranges::any_of(device_names,
                             [stem](std::string_view device) { return equals_ignoring_ascii_case(stem, device); });
}

// A '~' and digits, then the end or the extension's dot.
bool looks_like_short_name(std::string_view component) {
  for (std::size_t tilde = component.find('~'); tilde != std::string_view::npos;
       tilde = component.find('~', tilde + 1)) {
    std::size_t end = tilde + 1;
    while (end < component.size() && is_ascii_digit(component[end])) ++end;
    if (end > tilde + 1 && (end == component.size() || component[end] == '.')) return true;
  }
  return false;
}

}  // namespace

bool is_plain_file_name(std::string_view component) {
  if (component.empty()) return false;
  if (component.back() == '.' || component.back() == ' ') return false;
  if (component.find(':') != std::string_view::npos) return false;
  return !is_device_name(component) && !looks_like_short_name(component);
}

}  // namespace veskor
