/*
 * Drives check_for_update through a fake client whose answers are keyed by URL, with an updater
 * prepared for version 0.3.0. The result has two layers: an error, or a success that holds either
 * an update or nothing. A status decides whether the body is read and whether the next endpoint is
 * tried, while a failed connection ends the check at once. The remaining tests look at the headers
 * sent, the settings handed on with an update and the filling of the endpoint template.
 */
#include "updates/check.h"

#include <gtest/gtest.h>

#include "build_config.h"
#include "fake_http_client.h"

namespace veskor::updates {
namespace {

using testing::FakeAnswer;
using testing::FakeHttpClient;

constexpr std::string_view endpoint = "https://updates.test/desktop/latest.json";
// Version 0.3.1 is newer than the 0.3.0 that updater_for passes, so this manifest counts as an
// update. It has no date, which a later test relies on.
constexpr std::string_view manifest =
    R"({"version": "0.3.1", "notes": "n", "url": "https://updates.test/x.exe", "signature": "c2ln"})";

Updater updater_for(std::vector<std::string> endpoints, std::vector<std::string> args = {}) {
  UpdaterSettings settings;
  settings.endpoints = std::move(endpoints);
  // value() throws when the updater cannot be prepared, so bad settings fail the test here and not
  // in a later check.
  return prepare_updater(settings, "0.3.0", std::move(args)).value();
}

TEST(CheckForUpdate, AnswersOfTheEndpoint) {
  struct Case {
    std::string name;
    FakeAnswer answer;
    std::string outcome;  // "update", "none", "error"
    bool body_read;
  };
  // The two cap cases fail at different points: an announced length of one byte too many is
  // refused at the head, while the unannounced body is refused during reading. That body is the
  // valid manifest padded with spaces, which JSON allows after a value, so its size is the only
  // reason to fail.
  const Case cases[] = {
      {"200 with a newer manifest", {200, std::string(manifest)}, "update", true},
      {"203 counts as success", {203, std::string(manifest)}, "update", true},
      {"204 gives no update without reading a body", {204, "not a manifest"}, "none", false},
      {"404 fails without reading a body", {404, std::string(manifest)}, "error", false},
      {"500 fails", {500, ""}, "error", false},
      {"301 not followed by the client fails", {301, ""}, "error", false},
      {"200 with a malformed body fails", {200, "{\"version\": "}, "error", true},
      {"connection failure", {200, "", "connection refused"}, "error", false},
      {"manifest announced beyond the cap",
       {200, std::string(manifest), std::nullopt, max_manifest_bytes + 1},
       "error",
       false},
      {"manifest beyond the cap", {200, std::string(manifest) + std::string(max_manifest_bytes, ' ')}, "error", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpClient http;
    http.answers[std::string(endpoint)] = c.answer;
    auto result = check_for_update(updater_for({std::string(endpoint)}), http);
    EXPECT_EQ(http.body_read, c.body_read);
    if (c.outcome == "error") {
      EXPECT_FALSE(result);
    } else {
      ASSERT_TRUE(result) << result.error();
      // Tells the two kinds of success apart: a 204 gives a result whose optional is empty.
      EXPECT_EQ(result->has_value(), c.outcome == "update");
    }
  }
}

TEST(CheckForUpdate, SendsOneGetWithAcceptAndUserAgent) {
  FakeHttpClient http;
  http.answers[std::string(endpoint)] = {200, std::string(manifest)};
  ASSERT_TRUE(check_for_update(updater_for({std::string(endpoint)}), http));
  ASSERT_EQ(http.requests.size(), 1u);
  EXPECT_EQ(http.requests[0].url, endpoint);
  EXPECT_EQ(http.header(0, "Accept"), "application/json");
  EXPECT_EQ(http.header(0, "User-Agent"), "veskor-updater/" + std::string(config::app_version));
  // Together with the two checks above, this rules out an additional header or a repeated one.
  EXPECT_EQ(http.requests[0].headers.size(), 2u);
}

TEST(CheckForUpdate, AvailableUpdateCarriesTheInstallAndRequestSettings) {
  FakeHttpClient http;
  http.answers[std::string(endpoint)] = {200, std::string(manifest)};
  auto result = check_for_update(updater_for({std::string(endpoint)}, {"veskor://open/x"}), http);
  // Both layers must hold before the double dereference below: the expected and the optional
  // inside it.
  ASSERT_TRUE(result && *result);
  const auto& update = **result;
  EXPECT_EQ(update.version, "0.3.1");
  EXPECT_EQ(update.current_version, "0.3.0");
  EXPECT_EQ(update.notes, "n");
  EXPECT_FALSE(update.date);
  // updater_for leaves the install settings at their defaults, so these three lines pin the
  // defaults: passive mode, no installer arguments and a relaunch.
  EXPECT_EQ(update.install.install_mode, InstallMode::Passive);
  EXPECT_TRUE(update.install.installer_args.empty());
  EXPECT_TRUE(update.install.relaunch);
  EXPECT_EQ(update.install.program_args, std::vector<std::string>{"veskor://open/x"});
  EXPECT_TRUE(update.request.headers.empty());
}

TEST(CheckForUpdate, TriesTheNextEndpointOnlyAfterAStatusOutsideSuccess) {
  const std::string first = "https://a.test/latest.json", second = "https://b.test/latest.json";
  {
    FakeHttpClient http;
    http.answers[first] = {404, ""};
    http.answers[second] = {200, std::string(manifest)};
    auto result = check_for_update(updater_for({first, second}), http);
    ASSERT_TRUE(result && *result);
    EXPECT_EQ(http.requests.size(), 2u);
  }
  {
    FakeHttpClient http;
    http.answers[first] = {200, "", "TLS handshake failed"};
    http.answers[second] = {200, std::string(manifest)};
    // The second endpoint would offer an update, but a transport failure is returned as it is, and
    // the single recorded request shows that the second was never asked.
    EXPECT_FALSE(check_for_update(updater_for({first, second}), http));
    EXPECT_EQ(http.requests.size(), 1u);
  }
}

TEST(CheckForUpdate, FillsTheEndpointTemplate) {
  FakeHttpClient http;
  // The answer is stored under the filled address. A template filled in another way would find no
  // answer, get "connection refused" from the fake and fail the check.
  http.answers["https://updates.test/windows/x86_64/0.3.0?bundle=unknown"] = {204, ""};
  auto result = check_for_update(
      updater_for({"https://updates.test/{{target}}/{{arch}}/{{current_version}}?bundle={{bundle_type}}"}), http);
  ASSERT_TRUE(result) << result.error();
  EXPECT_FALSE(*result);
}

}  // namespace
}  // namespace veskor::updates
