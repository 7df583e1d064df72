/*
 * Builds the engine's profile path from the local data folder and identifier, giving none when
 * either is missing or empty.
 */
#include "app/engine_data_folder.h"

#include "base/native_path.h"

namespace veskor::app {

std::optional<NativePath> engine_data_folder(const std::optional<NativePath>& local_data, std::string_view identifier) {
  if (!local_data || local_data->empty() || identifier.empty()) return std::nullopt;
  return join_path(join_path(*local_data, native_path(identifier)), native_path("EBWebView"));
}

}  // namespace veskor::app
