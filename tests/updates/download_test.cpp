/*
 * Runs download_update with real minisign signatures over a small fake installer served from
 * memory. One key, made on first use, signs the bytes and also supplies the updater's public key,
 * so a case fails only through what it changes: the answer, the signature, the key or the version.
 * The expected messages pin the order of the checks: the request and its status come first, then
 * the signature. Further tests cover the https rule and the default request headers.
 */
#include "updates/download.h"

#include <gtest/gtest.h>

#include "fake_http_client.h"
#include "minisign_tool.h"

namespace veskor::updates {
namespace {

using testing::FakeAnswer;
using testing::FakeHttpClient;

constexpr std::string_view download_url = "https://updates.test/VESKOR-0.3.1.exe";
using namespace std::literals;
// The sv suffix keeps the zero byte and all that follows it. Built from a plain char pointer, the
// view would end after the first three bytes.
constexpr std::string_view installer = "MZ\x90\x00 the installer of 0.3.1"sv;

struct Signed {
  veskor::testing::MinisignKey key;
  std::string signature, legacy;
};

// Makes the key and both signatures once per process, at the first call, and hands out the same
// object afterwards. A signing failure becomes an empty string, which the first test checks for
// before it uses the signatures.
Signed& material() {
  static Signed m;
  static const bool signed_once = [] {
    m.signature = m.key.sign(installer).value_or("");
    m.legacy = m.key.sign(installer, {.legacy = true}).value_or("");
    return true;
  }();
  (void)signed_once;
  return m;
}

Updater updater_with_test_key() {
  UpdaterSettings settings;
  settings.endpoints = {"https://updates.test/desktop/latest.json"};
  // Must be the public half of the key that signs in material(), or the valid cases would fail as
  // signed with another key.
  settings.pubkey = material().key.pubkey();
  return prepare_updater(settings, "0.3.0", {}).value();
}

// Builds an offer of 0.3.1 in which only the signature varies. The version matters too, since a
// signature can be bound to one.
AvailableUpdate update_of(std::string signature) {
  return AvailableUpdate{.version = "0.3.1",
                         .current_version = "0.3.0",
                         .notes = std::nullopt,
                         .date = std::nullopt,
                         .download_url = parse_url(download_url).value(),
                         .signature = std::move(signature),
                         .install = {},
                         .request = {}};
}

TEST(DownloadUpdate, KeepsOnlyVerifiedBytes) {
  // Without these two checks, a signing tool that failed would show up as a misleading error in
  // the cases below.
  ASSERT_FALSE(material().signature.empty());
  ASSERT_FALSE(material().legacy.empty());
  std::string tampered(installer);
  // Turns the final '1' (0x31) into '0' (0x30), so the length stays the same and only the
  // signature can reveal the change.
  tampered.back() ^= 0x01;
  const std::string unreadable = "not base64!";
  struct Case {
    std::string name;
    FakeAnswer answer;
    std::string error;  // empty: the bytes come back
    // Cases that name no signature get the regular one. The legacy and unreadable cases override
    // it.
    std::string signature = material().signature;
  };
  // The length cases announce a size and send only the short installer, so the announcement alone
  // is judged: 536870912 bytes (512 MiB) pass and one more is refused. With the unreadable
  // signature, a 404 or a broken connection still reports its own error, and only a complete
  // answer gets as far as the Base64 message.
  const Case cases[] = {
      {"200 with the signed bytes", {200, std::string(installer)}, ""},
      {"206 counts as success", {206, std::string(installer)}, ""},
      {"404", {404, "not found"}, "the download answered with status 404"},
      {"503", {503, ""}, "the download answered with status 503"},
      {"one flipped bit", {200, tampered}, "the download is not trusted: the signature does not match the data"},
      {"truncated body",
       {200, std::string(installer.substr(0, 10))},
       "the download is not trusted: the signature does not match the data"},
      {"read error", {200, "", "the connection broke"}, "the download failed: the connection broke"},
      {"announced length at the cap", {200, std::string(installer), std::nullopt, max_installer_bytes}, ""},
      {"announced length beyond the cap",
       {200, std::string(installer), std::nullopt, max_installer_bytes + 1},
       "the download failed: the answer is longer than 536870912 bytes"},
      {"legacy signature", {200, std::string(installer)}, "", material().legacy},
      {"legacy signature, one flipped bit",
       {200, tampered},
       "the download is not trusted: the signature does not match the data",
       material().legacy},
      // The answer's own failures come first, as for any failed check.
      {"unreadable signature",
       {200, std::string(installer)},
       "the download is not trusted: the signature is not valid Base64",
       unreadable},
      {"unreadable signature, 404", {404, "not found"}, "the download answered with status 404", unreadable},
      {"unreadable signature, read error",
       {200, "", "the connection broke"},
       "the download failed: the connection broke",
       unreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpClient http;
    http.answers[std::string(download_url)] = c.answer;
    auto bytes = download_update(updater_with_test_key(), update_of(c.signature), http);
    if (c.error.empty()) {
      ASSERT_TRUE(bytes) << bytes.error();
      EXPECT_EQ(std::string(bytes->begin(), bytes->end()), installer);
    } else {
      ASSERT_FALSE(bytes);
      EXPECT_EQ(bytes.error(), c.error);
    }
  }
}

TEST(DownloadUpdate, RefusesAnAddressThatIsNotHttps) {
  FakeHttpClient http;
  auto update = update_of(material().signature);
  update.download_url = parse_url("http://updates.test/VESKOR-0.3.1.exe").value();
  // The fake holds the right bytes and the signature is valid, so the scheme is the only thing
  // left to refuse.
  http.answers[update.download_url.href()] = {200, std::string(installer)};
  auto bytes = download_update(updater_with_test_key(), update, http);
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error(), "the download failed: the address does not use https: http://updates.test/VESKOR-0.3.1.exe");
  EXPECT_TRUE(http.requests.empty());
}

TEST(DownloadUpdate, AsksForOctetStreamUnlessAnAcceptHeaderIsGiven) {
  FakeHttpClient http;
  http.answers[std::string(download_url)] = {200, std::string(installer)};
  auto update = update_of(material().signature);
  ASSERT_TRUE(download_update(updater_with_test_key(), update, http));
  EXPECT_EQ(http.header(0, "Accept"), "application/octet-stream");
  EXPECT_EQ(http.header(0, "User-Agent"), "veskor-updater/0.3.0");

  // The lower-case name is deliberate: header names are compared without regard to case, so this
  // one must displace the default Accept.
  update.request.headers = {{"accept", "*/*"}, {"X-Extra", "1"}};
  ASSERT_TRUE(download_update(updater_with_test_key(), update, http));
  // Index 1, because the same client already recorded the first download of this test.
  const auto& headers = http.requests[1].headers;
  // The fake compares names exactly, so a default header sent next to the given one would be
  // counted here.
  EXPECT_EQ(std::count_if(headers.begin(), headers.end(), [](const HttpHeader& h) { return h.name == "Accept"; }), 0);
  EXPECT_EQ(http.header(1, "accept"), "*/*");
  EXPECT_EQ(http.header(1, "X-Extra"), "1");
}

TEST(DownloadUpdate, ChecksTheUpdatersKeyAndTheOfferedVersion) {
  FakeHttpClient http;
  http.answers[std::string(download_url)] = {200, std::string(installer)};
  // The signature is well formed and covers the right bytes. Only the key differs from the one the
  // updater holds.
  veskor::testing::MinisignKey other;
  auto other_signature = other.sign(installer).value_or("");
  auto bytes = download_update(updater_with_test_key(), update_of(other_signature), http);
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error(), "the download is not trusted: the signature was made with another key");

  // Here key and bytes are right, but the trusted comment names 0.3.2 while the offer is for
  // 0.3.1. This keeps a validly signed installer from being passed off as another version.
  auto bound = material().key.sign(installer, {.trusted_comment = "version:0.3.2"}).value_or("");
  bytes = download_update(updater_with_test_key(), update_of(bound), http);
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error(), "the download is not trusted: the signature was made for another version");
}

}  // namespace
}  // namespace veskor::updates
