/*
 * Pins what the shell derives from its service host and build settings. The first tests feed
 * literal hosts to the free functions, so their results don't depend on the build. The later ones
 * build an AppContext from the build config, compare it with those same functions, and then follow
 * it into the webshell::AppConfig it produces, including calls to the permission check.
 */
#include "shell/app_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addresses.h"
#include "build_config.h"

namespace veskor::shell {
namespace {

using testing::address;

TEST(AppContext, IdentifierIsTheReversedServiceHostThenApp) {
  struct Case {
    const char* host;
    const char* identifier;
  };
  // Labels are reversed before the suffix is added, so "app.veskor.example" becomes
  // "example.veskor.app" and ends in a doubled ".app"; a single label such as "localhost" stays as
  // it is.
  const Case cases[] = {
      {"localhost", "localhost.app"},
      {"app.veskor.example", "example.veskor.app.app"},
      {"veskor.example", "example.veskor.app"},
      {"a.b.c.d", "d.c.b.a.app"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(application_identifier(c.host), c.identifier);
  }
}

// Compares whole strings, so reordering directives or changing a space fails; only the connect-src
// host varies.
TEST(AppContext, ContentSecurityPolicyIsTheTableInOrder) {
  EXPECT_EQ(content_security_policy("localhost"),
            "default-src 'self'; connect-src https://localhost; img-src 'self' data:; style-src 'self'; "
            "script-src 'self'");
  EXPECT_EQ(content_security_policy("app.veskor.example"),
            "default-src 'self'; connect-src https://app.veskor.example; img-src 'self' data:; style-src 'self'; "
            "script-src 'self'");
}

TEST(AppContext, FacilityConfiguration) {
  auto config = facility_config("app.veskor.example", "UE9TVFBVQktFWQ==");
  ASSERT_EQ(config.size(), 2u);
  // Comparing parsed JSON makes whitespace and key order irrelevant.
  EXPECT_EQ(config.at("deep-link"), Json::parse(R"({"desktop": {"schemes": ["veskor"]}})"));
  EXPECT_EQ(config.at("updater"), Json::parse(R"({
    "endpoints": ["https://app.veskor.example/desktop/latest.json"],
    "pubkey": "UE9TVFBVQktFWQ==",
    "windows": {"installMode": "passive"}
  })"));
}

TEST(AppContext, FromBuildConfig) {
  const AppContext context = AppContext::from_build_config();
  EXPECT_EQ(context.product_name(), "VESKOR");
  EXPECT_EQ(context.version(), "0.3.0");
  EXPECT_EQ(context.identifier(), application_identifier(config::service_host));
  EXPECT_EQ(context.content_security_policy(), content_security_policy(config::service_host));
  EXPECT_EQ(context.facility_config(), facility_config(config::service_host, config::updater_pubkey));
  EXPECT_EQ(context.facility_config().at("updater").at("pubkey").get<std::string>().size(), 152u);

  std::vector<std::string> paths;
  for (const webshell::PackagedFile& file : context.packaged_files()) {
    paths.emplace_back(file.path);
    EXPECT_FALSE(file.bytes.empty()) << file.path;
  }
  // Order counts here: the vector comparison fails if a file is added, dropped or moved.
  EXPECT_EQ(paths, (std::vector<std::string>{"/index.html", "/launcher.css", "/launcher.js", "/logo.svg"}));

  // ASSERT ends the test on a wrong size, before the indexing below could run out of range.
  ASSERT_EQ(context.grant().size(), 2u);
  EXPECT_EQ(context.grant()[0].command, "shell_info");
  EXPECT_EQ(context.grant()[1].command, "device_sign");
}

TEST(AppContext, AppConfigCarriesTheContextAndItsPermissionCheck) {
  const AppContext context = AppContext::from_build_config();
  webshell::AppConfig config = context.app_config();
  EXPECT_EQ(config.product_name, context.product_name());
  EXPECT_EQ(config.version, context.version());
  EXPECT_EQ(config.identifier, context.identifier());
  // Equal data pointers mean the config refers to the context's own file table, not a copy.
  EXPECT_EQ(config.packaged_files.data(), context.packaged_files().data());
  EXPECT_EQ(config.packaged_files.size(), context.packaged_files().size());
  EXPECT_EQ(config.content_security_policy, context.content_security_policy());
  EXPECT_EQ(config.facility_config, context.facility_config());
  ASSERT_TRUE(config.permission_check);
  // The next two calls each change one argument of this allowed one: the label "main" becomes
  // "view-1", then the command becomes "window_create", which the grant doesn't list.
  EXPECT_TRUE(config.permission_check("device_sign", {"main", address("https://{host}/"), false}));
  EXPECT_FALSE(config.permission_check("device_sign", {"view-1", address("https://{host}/"), false}));
  EXPECT_FALSE(config.permission_check("window_create", {"main", address("https://{host}/"), false}));
}

}  // namespace
}  // namespace veskor::shell
