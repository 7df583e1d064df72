/*
 * Turns raw settings into an Updater or into the first error met. Switches that cannot be honoured
 * are refused first, then each endpoint is parsed in order, then the running version, so a caller
 * with several problems sees only the earliest.
 */
#include "updates/updater.h"

#include "build_config.h"

namespace veskor::updates {

std::expected<Updater, std::string> prepare_updater(UpdaterSettings settings, std::string_view current_version,
                                                    std::vector<std::string> program_args) {
  // The HTTP adapters speak https only and always validate certificates
  // and host names, and the signature check has no mode that demands a
  // version; settings asking otherwise cannot be honoured.
  if (settings.dangerous_insecure_transport_protocol) {
    return std::unexpected("the updater does not accept insecure transport");
  }
  if (settings.dangerous_accept_invalid_certs || settings.dangerous_accept_invalid_hostnames) {
    return std::unexpected("the updater does not accept invalid certificates or host names");
  }
  if (settings.require_signed_version) {
    return std::unexpected("the updater does not support requiring a signed version");
  }
  if (settings.allow_downgrades) {
    return std::unexpected("the updater does not support downgrades");
  }
  Updater updater;
  for (const auto& text : settings.endpoints) {
    auto url = parse_url(text);
    if (!url) return std::unexpected("the update endpoint is not a valid URL: " + text);
    if (url->scheme() != "https") return std::unexpected("the update endpoint does not use https: " + text);
    // Only a parsed https address gets here, so the result keeps the order of settings.endpoints.
    // An empty list is no error and gives an Updater without endpoints.
    updater.endpoints.push_back(std::move(*url));
  }
  auto version = parse_semver(current_version);
  if (!version) return std::unexpected("the application version is not a semantic version");
  updater.current_version = std::move(*version);
  // Moved last because the loop above reads settings.endpoints; the original texts stay in
  // settings beside the parsed form.
  updater.settings = std::move(settings);
  updater.program_args = std::move(program_args);
  return updater;
}

std::string updater_user_agent() { return "veskor-updater/" + std::string(config::app_version); }

}  // namespace veskor::updates
