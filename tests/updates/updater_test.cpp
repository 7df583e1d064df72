/*
 * Checks the updater settings that come from the build configuration, then which changes to them
 * prepare_updater refuses. Both tests take updater_settings() and hand it with an application
 * version to prepare_updater, whose result holds either a prepared updater or an error.
 */
#include "updates/updater.h"

#include <gtest/gtest.h>

#include "build_config.h"

namespace veskor::updates {
namespace {

TEST(UpdaterSettings, FromTheBuildConfiguration) {
  auto settings = updater_settings();
  EXPECT_EQ(settings.endpoints,
            std::vector<std::string>{"https://" + std::string(config::service_host) + "/desktop/latest.json"});
  EXPECT_EQ(settings.pubkey, config::updater_pubkey);
  // The comparison above follows whatever the configuration holds; the fixed length also catches a
  // key that was cut short there.
  EXPECT_EQ(settings.pubkey.size(), 152u);
  EXPECT_EQ(settings.install_mode, InstallMode::Passive);
  EXPECT_TRUE(settings.installer_args.empty());
  EXPECT_FALSE(settings.dangerous_insecure_transport_protocol);
  EXPECT_FALSE(settings.dangerous_accept_invalid_certs);
  EXPECT_FALSE(settings.dangerous_accept_invalid_hostnames);
  EXPECT_FALSE(settings.require_signed_version);
  EXPECT_FALSE(settings.allow_downgrades);
  auto updater = prepare_updater(settings, config::app_version, {});
  ASSERT_TRUE(updater) << updater.error();
  // This literal and the one in the user agent below have to change together with
  // config::app_version.
  EXPECT_EQ(to_string(updater->current_version), "0.3.0");
  EXPECT_EQ(updater_user_agent(), "veskor-updater/0.3.0");
}

TEST(UpdaterSettings, PreparingRefusesWhatCannotBeHonoured) {
  struct Case {
    std::string name;
    std::function<void(UpdaterSettings&)> edit;
    std::string version = "0.3.0";
    // The defaults describe a refusal at version 0.3.0, so a row spells out version and outcome
    // only where they differ.
    bool accepted = false;
  };
  const Case cases[] = {
      {"the build's settings", [](UpdaterSettings&) {}, "0.3.0", true},
      {"http endpoint", [](UpdaterSettings& s) { s.endpoints = {"http://localhost/desktop/latest.json"}; }},
      {"http endpoint with insecure transport allowed",
       [](UpdaterSettings& s) {
         // Refused although the flag below is set: allowing insecure transport does not get an
         // http endpoint accepted.
         s.endpoints = {"http://localhost/desktop/latest.json"};
         s.dangerous_insecure_transport_protocol = true;
       }},
      {"insecure transport allowed", [](UpdaterSettings& s) { s.dangerous_insecure_transport_protocol = true; }},
      {"ftp endpoint even with insecure transport allowed",
       [](UpdaterSettings& s) {
         s.endpoints = {"ftp://localhost/latest.json"};
         s.dangerous_insecure_transport_protocol = true;
       }},
      {"endpoint that is not a URL", [](UpdaterSettings& s) { s.endpoints = {"latest.json"}; }},
      {"invalid certificates accepted", [](UpdaterSettings& s) { s.dangerous_accept_invalid_certs = true; }},
      {"invalid host names accepted", [](UpdaterSettings& s) { s.dangerous_accept_invalid_hostnames = true; }},
      {"signed version required", [](UpdaterSettings& s) { s.require_signed_version = true; }},
      {"downgrades allowed", [](UpdaterSettings& s) { s.allow_downgrades = true; }},
      {"application version not semantic", [](UpdaterSettings&) {}, "0.3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Settings are built anew for each row, so no edit carries over into the next one.
    auto settings = updater_settings();
    c.edit(settings);
    // Only acceptance is compared, not the error text. The first row changes nothing and must
    // pass, which ties the refusals in the other rows to their edit or version.
    EXPECT_EQ(prepare_updater(settings, c.version, {}).has_value(), c.accepted);
  }
}

}  // namespace
}  // namespace veskor::updates
