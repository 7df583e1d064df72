/*
 * Folds an unset variable and undecodable bytes into one empty result, so callers have no error to
 * handle.
 */
#include "identity/computer_name.h"

#include "base/utf8.h"

namespace veskor::identity {

std::string computer_name(const EnvironmentLookup& environment) {
  std::optional<std::string> value = environment("COMPUTERNAME");
  if (!value || !utf8_decode(*value)) return "";
  return *value;
}

}  // namespace veskor::identity
