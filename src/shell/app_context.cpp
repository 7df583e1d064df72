/*
 * Derives the program's fixed settings from a few build values, above all the service host, which
 * shapes the identifier, the page policy, the update address and the grant. from_build_config()
 * computes them once, and app_config() copies them into the form the window shell takes. The
 * resolved grant is the exception: it is shared, not copied.
 */
#include "shell/app_context.h"

#include "base/site_url.h"
#include "build_config.h"
#include "shell/deep_link.h"
#include "shell/launcher_files.h"

namespace veskor::shell {

std::string application_identifier(std::string_view service_host) {
  std::string identifier;
  std::string_view rest = service_host;
  // Takes labels off the end: "desk.example.org" adds "org.", then "example.", then "desk", and
  // the result is "org.example.desk.app". A host without a dot is added whole in the first round.
  for (;;) {
    std::size_t dot = rest.rfind('.');
    identifier += rest.substr(dot == std::string_view::npos ? 0 : dot + 1);
    if (dot == std::string_view::npos) break;
    identifier += '.';
    rest = rest.substr(0, dot);
  }
  return identifier + ".app";
}

std::string content_security_policy(std::string_view service_host) {
  std::string policy;
  policy += "default-src 'self'; ";
  // connect-src replaces default-src for fetches instead of adding to it, so the page's own origin
  // is not a fetch target either.
  policy += "connect-src https://" + std::string(service_host) + "; ";
  policy += "img-src 'self' data:; ";
  policy += "style-src 'self'; ";
  policy += "script-src 'self'";
  return policy;
}

std::map<std::string, Json, std::less<>> facility_config(std::string_view service_host,
                                                         std::string_view updater_pubkey) {
  Json schemes = Json::array();
  for (std::string_view scheme : deep_link_schemes) schemes.push_back(std::string(scheme));
  std::map<std::string, Json, std::less<>> config;
  // Braced pairs become JSON objects, here {"desktop":{"schemes":[...]}}.
  config["deep-link"] = {{"desktop", {{"schemes", schemes}}}};
  config["updater"] = {
      {"endpoints", Json::array({"https://" + std::string(service_host) + "/desktop/latest.json"})},
      {"pubkey", std::string(updater_pubkey)},
      {"windows", {{"installMode", "passive"}}},
  };
  return config;
}

AppContext AppContext::from_build_config() {
  AppContext context;
  context.product_name_ = std::string(config::product_name);
  context.version_ = std::string(config::app_version);
  context.identifier_ = application_identifier(config::service_host);
  // Only a view is kept, so the file table must outlive the context and the configs made from it.
  context.packaged_files_ = launcher_files();
  // The shell:: prefix is needed here and on the next line: inside the class the accessors of the
  // same names hide the free functions.
  context.content_security_policy_ = shell::content_security_policy(config::service_host);
  context.facility_config_ = shell::facility_config(config::service_host, config::updater_pubkey);
  context.grant_ = std::make_shared<const ResolvedGrant>(resolve_grant(main_window_grant(site_hosts())));
  return context;
}

webshell::AppConfig AppContext::app_config() const {
  webshell::AppConfig config;
  config.product_name = product_name_;
  config.version = version_;
  config.identifier = identifier_;
  config.packaged_files = packaged_files_;
  config.content_security_policy = content_security_policy_;
  config.facility_config = facility_config_;
  // Holds its own reference to the grant, so the check stays valid after this context is gone.
  config.permission_check = [grant = grant_](std::string_view command, const webshell::Caller& caller) {
    return check_permission(*grant, command, caller);
  };
  return config;
}

}  // namespace veskor::shell
