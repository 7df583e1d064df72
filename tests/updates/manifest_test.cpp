// The manifest and version rules, through check_for_update as the update
// cycle sees them.
#include "updates/manifest.h"

#include <gtest/gtest.h>

#include "fake_http_client.h"
#include "updates/check.h"

namespace veskor::updates {
namespace {

using testing::FakeHttpClient;

// Serves both as the updater's sole endpoint and as the key of the fake's answer, so the two must
// stay the same text.
constexpr std::string_view endpoint = "https://updates.test/desktop/latest.json";

// Fixes the running version at 0.3.0, against which each case's version is compared. value()
// throws if the settings are refused, so a broken setup cannot pass for a manifest error.
Updater test_updater() {
  UpdaterSettings settings;
  settings.endpoints = {std::string(endpoint)};
  return prepare_updater(settings, "0.3.0", {}).value();
}

// Runs each manifest through the whole check, so the order of the rules shows. An entry for
// another platform with a bad url fails even though this platform's entry is fine. A missing
// windows-x86_64 entry is an error for a newer version, yet an older version gives "none" with the
// same gap.
TEST(UpdateManifest, VersionAndManifestRules) {
  struct Case {
    std::string name;
    std::string manifest;
    // "error", "none", or the offered version of the update
    std::string outcome;
    // The defaults match the shared entry below. In the case with differing top-level values they
    // prove that the url and signature came from platforms.
    std::string url = "https://updates.test/VESKOR-0.3.1.exe";
    std::string signature = "c2ln";
  };
  // Has no braces of its own, so it can be placed inside a platform's object or directly at the
  // top level of a manifest.
  const std::string entry = R"("url": "https://updates.test/VESKOR-0.3.1.exe", "signature": "c2ln")";
  const std::string platforms = R"("platforms": {"windows-x86_64": {)" + entry + "}}";
  // Builds a complete manifest around a version: 0.3.1 gives an object with that version and the
  // shared platforms, so nothing but the version can decide the outcome.
  auto with_version = [&](const std::string& version) {
    return R"({"version": ")" + version + R"(", )" + platforms + "}";
  };
  // Versions are ordered by their numeric parts, so 0.10.0 beats 0.3.0 although it sorts lower as
  // text. A pre-release ranks below its release, so 0.3.0-rc.1 is no update for 0.3.0 while
  // 0.3.1-beta.1 is. Semantic versioning ignores build metadata in precedence, but here 0.3.0+2
  // counts as newer than 0.3.0. The truncated manifest ends after 30 characters, inside the key
  // "platforms".
  const std::vector<Case> cases = {
      {"newer patch", with_version("0.3.1"), "0.3.1"},
      {"equal version", with_version("0.3.0"), "none"},
      {"lower version", with_version("0.2.9"), "none"},
      {"lower major, higher minor", with_version("0.2.99"), "none"},
      {"newer pre-release of the next patch", with_version("0.3.1-beta.1"), "0.3.1-beta.1"},
      {"pre-release of the running version", with_version("0.3.0-rc.1"), "none"},
      {"build metadata breaks the tie", with_version("0.3.0+2"), "0.3.0+2"},
      {"newer major", with_version("1.0.0"), "1.0.0"},
      {"numbers compare as numbers", with_version("0.10.0"), "0.10.0"},
      {"leading v dropped", with_version("v0.3.1"), "0.3.1"},
      {"leading vs dropped", with_version("vv0.3.1"), "0.3.1"},
      {"capital V is no prefix", with_version("V0.3.1"), "error"},
      {"name in place of version", R"({"name": "0.3.1", )" + platforms + "}", "0.3.1"},
      {"version wins over name", R"({"version": "0.3.1", "name": "9.9.9", )" + platforms + "}", "0.3.1"},
      {"neither version nor name", "{" + platforms + "}", "error"},
      {"version not a string", R"({"version": 1, )" + platforms + "}", "error"},
      {"version not semantic", with_version("0.3"), "error"},
      {"version with leading zero", with_version("0.03.1"), "error"},
      {"version with spaces", with_version(" 0.3.1"), "error"},
      {"platforms lacking windows-x86_64 but with a longer key",
       R"({"version": "0.3.1", "platforms": {"windows-x86_64-nsis": {)" + entry + "}}}", "error"},
      {"platforms lacking the key on an older version",
       R"({"version": "0.2.0", "platforms": {"linux-x86_64": {)" + entry + "}}}", "none"},
      {"platforms win over top-level url and signature",
       R"({"version": "0.3.1", "url": "https://other.test/x.exe", "signature": "b3RoZXI=", )" + platforms + "}",
       "0.3.1"},
      {"entry of another platform with an invalid url",
       R"({"version": "0.3.1", "platforms": {"windows-x86_64": {)" + entry +
           R"(}, "darwin-aarch64": {"url": "not a url", "signature": "x"}}})",
       "error"},
      {"entry without signature",
       R"({"version": "0.3.1", "platforms": {"windows-x86_64": {"url": "https://updates.test/x.exe"}}})", "error"},
      {"entry without url", R"({"version": "0.3.1", "platforms": {"windows-x86_64": {"signature": "c2ln"}}})", "error"},
      {"entry with a relative url",
       R"({"version": "0.3.1", "platforms": {"windows-x86_64": {"url": "/x.exe", "signature": "c2ln"}}})", "error"},
      {"entry with a url that is not one",
       R"({"version": "0.3.1", "platforms": {"windows-x86_64": {"url": "https://exa mple.test/", "signature": "c2ln"}}})",
       "error"},
      {"entry url not a string",
       R"({"version": "0.3.1", "platforms": {"windows-x86_64": {"url": 7, "signature": "c2ln"}}})", "error"},
      {"entry not an object", R"({"version": "0.3.1", "platforms": {"windows-x86_64": "x"}})", "error"},
      {"platforms not an object", R"({"version": "0.3.1", "platforms": []})", "error"},
      {"top-level url and signature", R"({"version": "0.3.1", )" + entry + "}", "0.3.1"},
      {"top level without signature", R"({"version": "0.3.1", "url": "https://updates.test/x.exe"})", "error"},
      {"top level without url", R"({"version": "0.3.1", "signature": "c2ln"})", "error"},
      {"full pub_date", R"({"version": "0.3.1", "pub_date": "2024-05-01T12:00:00Z", )" + platforms + "}", "0.3.1"},
      {"pub_date with offset and fraction",
       R"({"version": "0.3.1", "pub_date": "2024-05-01T12:00:00.123+02:00", )" + platforms + "}", "0.3.1"},
      {"pub_date without a time of day", R"({"version": "0.3.1", "pub_date": "2024-05-01", )" + platforms + "}",
       "error"},
      {"pub_date without an offset", R"({"version": "0.3.1", "pub_date": "2024-05-01T12:00:00", )" + platforms + "}",
       "error"},
      {"pub_date not a string", R"({"version": "0.3.1", "pub_date": 1714564800, )" + platforms + "}", "error"},
      {"pub_date null counts as absent", R"({"version": "0.3.1", "pub_date": null, )" + platforms + "}", "0.3.1"},
      {"notes kept", R"({"version": "0.3.1", "notes": "Fixes", )" + platforms + "}", "0.3.1"},
      {"notes not a string", R"({"version": "0.3.1", "notes": ["a"], )" + platforms + "}", "error"},
      {"unknown keys ignored", R"({"version": "0.3.1", "extra": {"deep": [1, 2]}, )" + platforms + "}", "0.3.1"},
      {"not JSON", "<html>502</html>", "error"},
      {"empty body", "", "error"},
      {"JSON array", "[]", "error"},
      {"JSON string", R"("0.3.1")", "error"},
      {"truncated JSON", with_version("0.3.1").substr(0, 30), "error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fake for each case keeps answers from leaking into the next one.
    FakeHttpClient http;
    // The status is 200 even for the HTML and empty bodies, so a failure can come from the content
    // alone.
    http.answers[std::string(endpoint)] = {200, c.manifest};
    auto result = check_for_update(test_updater(), http);
    // The error's wording is left open; it is enough that the check yields no result.
    if (c.outcome == "error") {
      EXPECT_FALSE(result);
      continue;
    }
    // A failed assertion leaves the whole test, so the cases after it do not run; the trace names
    // the one that stopped it.
    ASSERT_TRUE(result) << result.error();
    if (c.outcome == "none") {
      // Success with an empty optional means that the manifest was read and offers nothing newer,
      // which differs from an error.
      EXPECT_FALSE(result->has_value());
      continue;
    }
    ASSERT_TRUE(result->has_value());
    // The first star opens the expected and the second the optional; both were asserted to hold a
    // value just above.
    const auto& update = **result;
    // Compares the version after its leading v's are gone: vv0.3.1 must be offered as 0.3.1.
    EXPECT_EQ(update.version, c.outcome);
    EXPECT_EQ(update.current_version, "0.3.0");
    EXPECT_EQ(update.download_url.href(), c.url);
    EXPECT_EQ(update.signature, c.signature);
  }
}

// Parses directly, because the other test looks at neither the notes nor the date.
TEST(UpdateManifest, KeepsNotesAndDate) {
  auto manifest = parse_update_manifest(
      R"({"version": "0.3.1", "notes": "Fixes", "pub_date": "2024-05-01T12:00:00+02:00",
          "url": "https://updates.test/a b.exe", "signature": "c2ln"})");
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->notes, "Fixes");
  ASSERT_TRUE(manifest->pub_date);
  // The offset is kept as written, +02:00 as 120 minutes, and not folded into UTC.
  EXPECT_EQ(manifest->pub_date->offset, std::chrono::minutes(120));
  // There is no platforms object here, so the entry is made from the top-level url and signature.
  auto entry = platform_entry(*manifest);
  ASSERT_TRUE(entry);
  // The url comes back in parsed form, with the space in "a b.exe" percent-encoded.
  EXPECT_EQ(entry->url.href(), "https://updates.test/a%20b.exe");
}

}  // namespace
}  // namespace veskor::updates
