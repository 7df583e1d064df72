// shell_info and device_sign over the real Linux key storage, as a site page
// calls them; OpenSSL's command-line tool judges the signatures.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "base/encoding.h"
#include "child_process.h"
#include "headless_app.h"
#include "identity/commands.h"
#include "openssl_oracle.h"
#include "platform/linux/openssl_key_storage.h"
#include "scratch_folder.h"

namespace veskor::platform {
namespace {

using veskor::testing::HeadlessApp;
using veskor::testing::ScratchFolder;

// Repeats whole pieces, so a multi-byte character is never cut; the byte length is the piece's
// size times the count.
std::string repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Each case gets its own scratch folder, key storage and app, so a key made in one case is not
// there in the next. Calls go through the app to the real command handler, and the replies are
// checked with OpenSSL.
class DeviceCommandsOverOpenSsl : public ::testing::Test {
 protected:
  void SetUp() override {
    storage_ = std::make_shared<OpenSslKeyStorage>(scratch_.path() / "data", "localhost.app");
    // The host name is a fixed answer, so the cases do not depend on the machine they run on.
    app_ = std::make_unique<HeadlessApp>(identity::make_command_handler(
        storage_, [](std::string_view) -> std::optional<std::string> { return "DESK-01"; }));
    // Commands are answered only for the site's own page, so the window shows one before any call.
    app_->show("main", veskor::testing::site_url("/account"));
  }

  webshell::InvokeResult call(const std::string& command, const Json& args = Json::object()) {
    auto reply = app_->call(command, args);
    // A missing reply becomes an ordinary error result, so a case fails with this text instead of
    // reading an empty reply.
    if (!reply) return std::unexpected(std::string("no reply within the bound"));
    return std::move(reply->result);
  }

  // Checks the reply's signature with OpenSSL over exactly `challenge`.
  void expect_verified(const OrderedJson& reply, std::string_view challenge) {
    auto point = base64url_decode(reply["publicKey"].get<std::string>());
    auto signature = base64url_decode(reply["signature"].get<std::string>());
    ASSERT_TRUE(point && signature);
    // 64 bytes are the two 32-byte P-256 coordinates without a leading format byte; the signature
    // is likewise two 32-byte numbers, not DER. The ASSERTs end only this helper, not the case
    // that called it.
    ASSERT_EQ(point->size(), 64u);
    ASSERT_EQ(signature->size(), 64u);
    auto verdict = veskor::testing::openssl_verify(scratch_.path(), *point, *signature, challenge);
    EXPECT_TRUE(verdict.verified) << verdict.output;
  }

  // Members are destroyed in reverse order, so the app and this fixture's hold on the storage go
  // before the folder they work in.
  ScratchFolder scratch_;
  std::shared_ptr<OpenSslKeyStorage> storage_;
  std::unique_ptr<HeadlessApp> app_;
};

TEST_F(DeviceCommandsOverOpenSsl, SignaturesVerifyAsEcdsaP256Sha256OverTheChallengeBytes) {
  // Covers the longest challenge allowed, multi-byte text, and white space and line ends that must
  // be signed untrimmed and unconverted.
  const std::string challenges[] = {
      "hello",
      repeat("a", 512),
      repeat("\xE2\x82\xAC", 170),
      "  spaced\r\nlines\tand trailing ",
      // Split so that the e is not read as part of the \x9F escape.
      "Gr\xC3\xBC\xC3\x9F"  // NOLINT(bugprone-suspicious-missing-comma)
      "e \xF0\x9F\x94\x91",
      R"({"nonce":"0b8e","origin":"https://localhost"})",
  };
  for (const std::string& challenge : challenges) {
    SCOPED_TRACE(challenge.substr(0, 40));
    auto reply = call("device_sign", {{"challenge", challenge}});
    ASSERT_TRUE(reply.has_value()) << reply.error();
    // 64 bytes are 512 bits; at 6 bits a character that takes 86 characters, with no padding.
    EXPECT_EQ((*reply)["signature"].get<std::string>().size(), 86u);
    expect_verified(*reply, challenge);
    // Not over anything else: the same text with one more space fails.
    auto point = base64url_decode((*reply)["publicKey"].get<std::string>());
    // Decoded without a check, as expect_verified has just decoded the same two fields.
    auto signature = base64url_decode((*reply)["signature"].get<std::string>());
    EXPECT_FALSE(veskor::testing::openssl_verify(scratch_.path(), *point, *signature, challenge + " ").verified);
  }
}

TEST_F(DeviceCommandsOverOpenSsl, BothCommandsReportTheSameKeyAndIdentifier) {
  auto info = call("shell_info");
  auto first = call("device_sign", {{"challenge", "same"}});
  auto second = call("device_sign", {{"challenge", "same"}});
  ASSERT_TRUE(info && first && second);
  const std::string device_id = (*info)["deviceId"];
  // Sixteen hex digits stand for 8 bytes, the start of the key's hash that is checked below.
  EXPECT_EQ(device_id.size(), 16u);
  EXPECT_EQ(device_id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ((*first)["deviceId"], device_id);
  EXPECT_EQ((*second)["deviceId"], device_id);
  EXPECT_EQ((*first)["publicKey"], (*second)["publicKey"]);
  auto point = base64url_decode((*first)["publicKey"].get<std::string>());
  ASSERT_TRUE(point.has_value());
  // The identifier can be worked out from the public key alone: SHA-256 over the 64 decoded bytes,
  // not over the base64url text, cut to the first 16 hex digits.
  EXPECT_EQ(veskor::testing::openssl_sha256_hex(scratch_.path(), *point).substr(0, 16), device_id);
  // ECDSA signatures of one challenge need not be equal; both verify.
  expect_verified(*first, "same");
  expect_verified(*second, "same");
}

TEST_F(DeviceCommandsOverOpenSsl, TheChallengeLengthIsCountedInUtf8Bytes) {
  struct Case {
    const char* name;
    std::string challenge;
    bool signed_;
  };
  // The limit is 512 bytes. 170 characters of three bytes make 510 and pass; 171 make 513 and are
  // refused, though far fewer than 512 characters. An empty challenge is refused too.
  const Case cases[] = {
      {"512 ASCII", repeat("a", 512), true},
      {"513 ASCII", repeat("a", 513), false},
      {"170 three-byte characters", repeat("\xE2\x82\xAC", 170), true},
      {"171 three-byte characters", repeat("\xE2\x82\xAC", 171), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto reply = call("device_sign", {{"challenge", c.challenge}});
    if (c.signed_) {
      ASSERT_TRUE(reply.has_value()) << reply.error();
      expect_verified(*reply, c.challenge);
    } else {
      ASSERT_FALSE(reply.has_value());
      EXPECT_EQ(reply.error(), "The challenge is not valid.");
    }
  }
}

TEST_F(DeviceCommandsOverOpenSsl, TheFirstSigningMakesTheKeyAndARefusedCallMakesNone) {
  // Same window, but a page of another site, so only the address can be the reason for the
  // refusal.
  app_->show("main", "https://elsewhere.example/");
  auto refused = call("device_sign", {{"challenge", "c"}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "Only the VESKOR site may ask this.");
  // The folder is missing altogether, so neither setting up the storage nor the refused call has
  // written anything.
  EXPECT_FALSE(std::filesystem::exists(scratch_.path() / "data"));

  // Back on the site, the same command now works and makes the key folder.
  app_->show("main", veskor::testing::site_url());
  auto signed_ = call("device_sign", {{"challenge", "first"}});
  ASSERT_TRUE(signed_.has_value()) << signed_.error();
  expect_verified(*signed_, "first");
  EXPECT_TRUE(std::filesystem::exists(storage_->key_folder()));
}

TEST_F(DeviceCommandsOverOpenSsl, TwoSigningCallsAtOnceBothSucceed) {
  // With the key already made, this case is about signing side by side and not about two calls
  // racing to make the key.
  ASSERT_TRUE(call("shell_info").has_value());  // the key exists from here on
  std::promise<webshell::InvokeResult> replies[2];
  const std::string challenges[2] = {"first of two", "second of two"};
  // Both calls are sent before either reply is waited for, so the second does not depend on the
  // first being answered.
  for (int i = 0; i < 2; ++i) {
    webshell::Invoke invoke;
    invoke.command = "device_sign";
    invoke.args = {{"challenge", challenges[i]}};
    invoke.caller = {"main", veskor::testing::site_url(), false};
    // The reference is bound to this round's promise when the lambda is made, so the later change
    // of i does not affect it.
    invoke.respond = [&replied = replies[i]](webshell::InvokeResult result) { replied.set_value(std::move(result)); };
    app_->send(std::move(invoke));
  }
  for (int i = 0; i < 2; ++i) {
    auto arrived = replies[i].get_future();
    // A bounded wait, so a lost reply fails the case instead of hanging it.
    ASSERT_EQ(arrived.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "no reply to call " << i;
    auto reply = arrived.get();
    ASSERT_TRUE(reply.has_value()) << reply.error();
    // Checked against its own challenge, so replies that were swapped between the two calls would
    // fail.
    expect_verified(*reply, challenges[i]);
  }
}

}  // namespace
}  // namespace veskor::platform
