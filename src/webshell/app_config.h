// The fixed description of the program that the shell is built with.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "base/json.h"
#include "webshell/invoke.h"

namespace veskor::webshell {

struct PackagedFile {
  std::string_view path;  // request path, e.g. "/index.html"
  std::string_view content_type;
  std::span<const std::uint8_t> bytes;
};

// Decides whether a bridge call may reach the command handler.
using PermissionCheck = std::function<bool(std::string_view command, const Caller&)>;

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::span<const PackagedFile> packaged_files;
  std::string content_security_policy;                       // sent with every packaged page
  std::map<std::string, Json, std::less<>> facility_config;  // by facility name
  PermissionCheck permission_check;                          // absent: every call is refused
};

}  // namespace veskor::webshell
