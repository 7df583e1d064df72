// The self-updater's settings, fixed when the program is built. What the
// updater never does is not a setting: it speaks https only, always
// validates certificates and host names, takes only higher versions and
// accepts a signature that names no version.
#pragma once

#include <string>
#include <vector>

namespace veskor::updates {

enum class InstallMode { BasicUi, Quiet, Passive };

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // manifest addresses, tried in order
  std::string pubkey;                  // Base64 of a minisign public-key file
  InstallMode install_mode = InstallMode::Passive;
  std::vector<std::string> installer_args;  // extra installer arguments
};

// https://<service host>/desktop/latest.json, the build's updater key,
// passive installs, nothing else set.
UpdaterSettings updater_settings();

}  // namespace veskor::updates
