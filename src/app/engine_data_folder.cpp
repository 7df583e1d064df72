#include "app/engine_data_folder.h"

#include "base/utf8_path.h"

namespace veskor::app {

std::optional<std::filesystem::path> engine_data_folder(const std::optional<std::filesystem::path>& local_data,
                                                        std::string_view identifier) {
  if (!local_data || local_data->empty() || identifier.empty()) return std::nullopt;
  return *local_data / utf8_path(identifier) / "EBWebView";
}

}  // namespace veskor::app
