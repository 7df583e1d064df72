// What a check that found a newer version yields.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/rfc3339.h"
#include "base/url.h"
#include "updates/http_client.h"
#include "updates/updater_settings.h"

namespace veskor::updates {

struct InstallSettings {
  InstallMode install_mode = InstallMode::Passive;
  std::vector<std::string> installer_args;
  bool relaunch = true;
  std::vector<std::string> program_args;  // the running program's own, for the relaunch
};

struct RequestSettings {
  std::vector<HttpHeader> headers;  // extra headers of the download (none here); no time limit
};

struct AvailableUpdate {
  std::string version;  // canonical, without a leading "v": what the prompt shows
  std::string current_version;
  std::optional<std::string> notes;
  std::optional<Timestamp> date;
  Url download_url;
  std::string signature;
  InstallSettings install;
  RequestSettings request;
};

}  // namespace veskor::updates
