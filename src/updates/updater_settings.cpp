/*
 * Takes the endpoint host and key from the build configuration and leaves the other members at
 * their defaults, whose switches prepare_updater accepts.
 */
#include "updates/updater_settings.h"

#include "build_config.h"

namespace veskor::updates {

UpdaterSettings updater_settings() {
  UpdaterSettings settings;
  settings.endpoints = {"https://" + std::string(config::service_host) + "/desktop/latest.json"};
  settings.pubkey = std::string(config::updater_pubkey);
  return settings;
}

}  // namespace veskor::updates
