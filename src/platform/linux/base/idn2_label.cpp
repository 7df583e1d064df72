/*
 * Converts one UTF-8 label to its ASCII lookup form with libidn2, giving nothing when that fails.
 */
#include <idn2.h>

#include <memory>

#include "base/idna_platform.h"

namespace veskor {

std::optional<std::string> platform_label_to_ascii(std::string_view label) {
  const std::string input(label);
  // The library reads up to the first NUL, so the rest would be dropped silently.
  if (input.find('\0') != std::string::npos) return std::nullopt;
  char* output = nullptr;
  const int rc = idn2_lookup_u8(reinterpret_cast<const std::uint8_t*>(input.c_str()),
                                reinterpret_cast<std::uint8_t**>(&output), IDN2_NONTRANSITIONAL);
  const std::unique_ptr<char, decltype(&idn2_free)> owner(output, idn2_free);
  if (rc != IDN2_OK || output == nullptr) return std::nullopt;
  return std::string(output);
}

}  // namespace veskor
