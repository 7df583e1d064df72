// The self-updater as one update cycle prepares it: its settings, the
// running version and the program's own arguments (for the relaunch).
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "base/semver.h"
#include "base/url.h"
#include "updates/updater_settings.h"

namespace veskor::updates {

struct Updater {
  UpdaterSettings settings;
  std::vector<Url> endpoints;  // parsed from settings.endpoints
  SemVer current_version;
  std::vector<std::string> program_args;  // without the program's path
};

// Refuses endpoints that are not valid URLs, endpoints that are not https,
// a current version that is not a semantic version, and settings this
// program does not carry out (the updater speaks https only, so the
// insecure-transport setting is one of them).
std::expected<Updater, std::string> prepare_updater(UpdaterSettings settings, std::string_view current_version,
                                                    std::vector<std::string> program_args);

// The User-Agent of the manifest request and the download: the updater
// facility and its version, "veskor-updater/0.3.0".
std::string updater_user_agent();

}  // namespace veskor::updates
