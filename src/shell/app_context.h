// The fixed, build-time description of the program that the shell is given
// at start. Assembled once; never written afterwards.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/json.h"
#include "shell/permissions.h"
#include "webshell/app_config.h"

namespace veskor::shell {

// The service host's labels in reverse order, then ".app": it names the
// per-user folder and the single-instance objects.
std::string application_identifier(std::string_view service_host);

// Sent with the packaged pages only; they may fetch from the service host alone.
std::string content_security_policy(std::string_view service_host);

// Settings of the shell's facilities, by facility name.
std::map<std::string, Json, std::less<>> facility_config(std::string_view service_host,
                                                         std::string_view updater_pubkey);

class AppContext {
 public:
  static AppContext from_build_config();

  const std::string& product_name() const { return product_name_; }
  const std::string& version() const { return version_; }
  const std::string& identifier() const { return identifier_; }
  std::span<const webshell::PackagedFile> packaged_files() const { return packaged_files_; }
  const std::string& content_security_policy() const { return content_security_policy_; }
  const std::map<std::string, Json, std::less<>>& facility_config() const { return facility_config_; }
  const ResolvedGrant& grant() const { return *grant_; }

  // What the window shell is built with; its permission check shares this grant.
  webshell::AppConfig app_config() const;

 private:
  AppContext() = default;

  std::string product_name_;
  std::string version_;
  std::string identifier_;
  std::span<const webshell::PackagedFile> packaged_files_;
  std::string content_security_policy_;
  std::map<std::string, Json, std::less<>> facility_config_;
  std::shared_ptr<const ResolvedGrant> grant_;
};

}  // namespace veskor::shell
