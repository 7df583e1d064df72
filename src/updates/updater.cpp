#include "updates/updater.h"

#include "build_config.h"

namespace veskor::updates {

std::expected<Updater, std::string> prepare_updater(UpdaterSettings settings, std::string_view current_version,
                                                    std::vector<std::string> program_args) {
  Updater updater;
  for (const auto& text : settings.endpoints) {
    auto url = parse_url(text);
    if (!url) return std::unexpected("the update endpoint is not a valid URL: " + text);
    if (url->scheme() != "https") return std::unexpected("the update endpoint does not use https: " + text);
    updater.endpoints.push_back(std::move(*url));
  }
  auto version = parse_semver(current_version);
  if (!version) return std::unexpected("the application version is not a semantic version");
  updater.current_version = std::move(*version);
  updater.settings = std::move(settings);
  updater.program_args = std::move(program_args);
  return updater;
}

std::string updater_user_agent() { return "veskor-updater/" + std::string(config::app_version); }

}  // namespace veskor::updates
