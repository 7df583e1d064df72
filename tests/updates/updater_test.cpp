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
  EXPECT_EQ(settings.pubkey.size(), 152u);
  EXPECT_EQ(settings.install_mode, InstallMode::Passive);
  EXPECT_TRUE(settings.installer_args.empty());
  auto updater = prepare_updater(settings, config::app_version, {});
  ASSERT_TRUE(updater) << updater.error();
  EXPECT_EQ(to_string(updater->current_version), "0.3.0");
  EXPECT_EQ(updater_user_agent(), "veskor-updater/0.3.0");
}

TEST(UpdaterSettings, PreparingRefusesEndpointsAndVersionsItCannotUse) {
  struct Case {
    std::string name;
    std::function<void(UpdaterSettings&)> edit;
    std::string version = "0.3.0";
    bool accepted = false;
  };
  const Case cases[] = {
      {"the build's settings", [](UpdaterSettings&) {}, "0.3.0", true},
      {"http endpoint", [](UpdaterSettings& s) { s.endpoints = {"http://localhost/desktop/latest.json"}; }},
      {"ftp endpoint", [](UpdaterSettings& s) { s.endpoints = {"ftp://localhost/latest.json"}; }},
      {"endpoint that is not a URL", [](UpdaterSettings& s) { s.endpoints = {"latest.json"}; }},
      {"application version not semantic", [](UpdaterSettings&) {}, "0.3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto settings = updater_settings();
    c.edit(settings);
    EXPECT_EQ(prepare_updater(settings, c.version, {}).has_value(), c.accepted);
  }
}

}  // namespace
}  // namespace veskor::updates
