/*
 * Reads variables and the temporary folder through the standard library, treating values that fail
 * to decode as UTF-8 as absent and falling back to /tmp on an error.
 */
#include "base/environment.h"

#include <cstdlib>

#include "base/utf8.h"

namespace veskor {

std::optional<std::string> env_var(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (!value || !utf8_decode(value)) return std::nullopt;
  return std::string(value);
}

std::filesystem::path temp_folder() {
  std::error_code error;
  auto folder = std::filesystem::temp_directory_path(error);
  return error ? std::filesystem::path("/tmp") : folder;
}

}  // namespace veskor
