// One environment variable set (or unset, with nothing) for the rest of a
// scope, and put back as it was when the scope ends.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "base/scope_guard.h"

namespace veskor::testing {

inline void put_environment_variable(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

[[nodiscard]] inline auto override_environment_variable(const char* name, const std::optional<std::string>& value) {
  std::optional<std::string> old;
  if (const char* text = std::getenv(name)) old = text;
  put_environment_variable(name, value);
  return ScopeGuard([name, old = std::move(old)] { put_environment_variable(name, old); });
}

// A null `value` unsets the variable.
[[nodiscard]] inline auto override_environment_variable(const char* name, const char* value) {
  return override_environment_variable(name, value ? std::optional<std::string>(value) : std::nullopt);
}

}  // namespace veskor::testing
