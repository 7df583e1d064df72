#include "identity/status_error.h"

#include <array>

namespace veskor::identity {

std::string status_error(std::string_view step, KeyStorageStatus status) {
  static constexpr char digits[] = "0123456789abcdef";
  std::array<char, 8> hex{};
  for (int i = 7; i >= 0; --i) {
    hex[static_cast<std::size_t>(i)] = digits[status & 0xF];
    status >>= 4;
  }
  std::string text(step);
  text += " failed (0x";
  text.append(hex.data(), hex.size());
  text += ")";
  return text;
}

}  // namespace veskor::identity
