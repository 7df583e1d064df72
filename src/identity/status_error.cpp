/*
 * Turns a step name and a status into one line, with the status as eight hex digits.
 */
#include "identity/status_error.h"

#include <array>

#include "base/ascii.h"

namespace veskor::identity {

std::string status_error(std::string_view step, KeyStorageStatus status) {
  std::array<char, 8> hex{};
  // The lowest four bits go last, so 0x1f becomes 0000001f.
  for (int i = 7; i >= 0; --i) {
    hex[static_cast<std::size_t>(i)] = hex_digit_lower(status);
    status >>= 4;
  }
  std::string text(step);
  text += " failed (0x";
  text.append(hex.data(), hex.size());
  text += ")";
  return text;
}

}  // namespace veskor::identity
