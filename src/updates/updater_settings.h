// The self-updater's settings, fixed when the program is built.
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
  bool dangerous_insecure_transport_protocol = false;
  bool dangerous_accept_invalid_certs = false;
  bool dangerous_accept_invalid_hostnames = false;
  bool require_signed_version = false;
  bool allow_downgrades = false;
};

// https://<service host>/desktop/latest.json, the build's updater key,
// passive installs, nothing else set.
UpdaterSettings updater_settings();

}  // namespace veskor::updates
