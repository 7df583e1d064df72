// The two page-facing commands as the script bridge calls them: through the
// command handler on a running (headless) application, over a scripted key
// storage.
#include "identity/commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <map>

#include "base/encoding.h"
#include "build_config.h"
#include "fake_key_storage.h"
#include "headless_app.h"
#include "identity/device_key_handles.h"

namespace veskor::identity {
namespace {

using testing::FakeKeyStorage;
using veskor::testing::HeadlessApp;
using veskor::testing::site_url;

using testing::software;
// The one answer to a failed origin check, also when the calling window does not exist.
const std::string refusal = "Only the VESKOR site may ask this.";
// What the replies hold for the fake storage's key. The device id is expected to be the same
// whether the key was opened or had to be made first.
const std::string sample_public_key =
    "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0-Pw";
const std::string sample_device_id = "fdeab9acf3710362";

// Takes the ordered JSON type, which keeps the order of insertion, so comparing the list checks
// the order of the reply's keys as well as their names.
std::vector<std::string> keys_of(const OrderedJson& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// Counts pieces, not bytes: a three-byte character repeated 170 times is 510 bytes.
std::string repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Runs the real command handler in a headless application whose window "main" shows a site page.
// Tests script storage_ and environment_, call a command by name and then read from storage_ what
// the command did.
class Commands : public ::testing::Test {
 protected:
  // Tests that replace storage_ call this again, because the running handler keeps the storage it
  // was made with. The new application is built before the old one is destroyed.
  void SetUp() override {
    app_ = std::make_unique<HeadlessApp>(
        make_command_handler(storage_, [this](std::string_view name) -> std::optional<std::string> {
          // Reads the map when the handler asks, so a test can change a variable between calls
          // without a new application. It must not do so during a call, which runs on another
          // thread without a lock here. A variable that is not set gives nullopt, which differs
          // from an empty one.
          auto found = environment_.find(std::string(name));
          if (found == environment_.end()) return std::nullopt;
          return found->second;
        }));
    app_->show("main", site_url("/account"));
  }

  webshell::InvokeResult call(const std::string& command, const Json& args = Json::object(),
                              const std::string& label = "main") {
    auto reply = app_->call(command, args, label);
    // A lost reply fails the test and is also returned as an error, so the caller can look at the
    // result as usual.
    if (!reply) {
      ADD_FAILURE() << "no reply to " << command << " within the bound";
      return std::unexpected(std::string("no reply"));
    }
    // Checked for each reply that comes through this helper: a slow key storage must not hold up
    // the event loop.
    EXPECT_NE(reply->thread, app_->loop_thread()) << "a command ran on the event-loop thread";
    return std::move(reply->result);
  }

  webshell::InvokeResult sign(const std::string& challenge) { return call("device_sign", {{"challenge", challenge}}); }

  // Looks at the current storage_ only. A test that replaces it in a loop has to ask once per
  // round.
  void expect_nothing_opened() {
    EXPECT_TRUE(storage_->calls().empty());
    EXPECT_EQ(storage_->opened(), 0);
  }

  // Holds after failed calls too: whatever was opened before the failing step must have been freed
  // by the time of the reply.
  void expect_all_released() {
    EXPECT_TRUE(storage_->live().empty());
    EXPECT_EQ(storage_->opened(), storage_->freed());
  }

  std::shared_ptr<FakeKeyStorage> storage_ = std::make_shared<FakeKeyStorage>();
  std::map<std::string, std::string> environment_ = {{"COMPUTERNAME", "DESK-01"}};
  // Declared last and so destroyed first, while the environment that the handler's lookup reads
  // still exists.
  std::unique_ptr<HeadlessApp> app_;
};

TEST_F(Commands, ShellInfoAnswersASitePageInItsKeyOrder) {
  auto reply = call("shell_info");
  ASSERT_TRUE(reply.has_value()) << reply.error();
  EXPECT_EQ(keys_of(*reply),
            (std::vector<std::string>{"bridge", "appVersion", "platform", "computerName", "deviceId"}));
  // The whole text also fixes the types: bridge is a number, the rest are strings.
  EXPECT_EQ(reply->dump(), R"({"bridge":1,"appVersion":"0.3.0","platform":"windows","computerName":"DESK-01",)"
                           R"("deviceId":"fdeab9acf3710362"})");
  expect_all_released();
}

TEST_F(Commands, ShellInfoReportsTheComputerNameOrNothing) {
  struct Case {
    const char* name;
    std::optional<std::string> variable;
    std::string expected;
  };
  // Unset, empty and badly encoded names all become an empty string, so the reply keeps its key
  // and the command still succeeds. The byte FF cannot occur in UTF-8.
  const Case cases[] = {
      {"set", "DESK-01", "DESK-01"},
      {"not ASCII", "Zo\xC3\xAB-PC", "Zo\xC3\xAB-PC"},
      {"unset", std::nullopt, ""},
      {"not valid Unicode", "DESK\xFF", ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture sets a name, so it has to go first for the unset case to be really unset.
    environment_.erase("COMPUTERNAME");
    if (c.variable) environment_["COMPUTERNAME"] = *c.variable;
    for (const char* command : {"shell_info", "device_sign"}) {
      SCOPED_TRACE(command);
      // Both commands get the same arguments; shell_info answers in spite of a challenge it has no
      // use for.
      auto reply = call(command, {{"challenge", "c"}});
      ASSERT_TRUE(reply.has_value()) << reply.error();
      EXPECT_EQ((*reply)["computerName"], c.expected);
    }
  }
}

TEST_F(Commands, ShellInfoStillAnswersWithoutAKeyStorage) {
  // With no provider that opens there is no device id. shell_info then answers null in its place,
  // while device_sign fails with the storage's error.
  storage_->providers[software].open = 0x80090030;
  auto reply = call("shell_info");
  ASSERT_TRUE(reply.has_value()) << reply.error();
  EXPECT_EQ(keys_of(*reply),
            (std::vector<std::string>{"bridge", "appVersion", "platform", "computerName", "deviceId"}));
  // Reading a missing key with [] would add it as null, so the key list is compared first.
  EXPECT_TRUE((*reply)["deviceId"].is_null());
  expect_all_released();
}

TEST_F(Commands, TheFirstCallMakesTheKeyAndLaterCallsOpenIt) {
  // The storage reports the key as missing until one is made. The setting stays for both calls, so
  // the second finds a key only because the first one made it.
  storage_->providers[software].open_key = nte_bad_keyset;
  auto first = call("shell_info");
  auto second = call("shell_info");
  ASSERT_TRUE(first && second);
  EXPECT_EQ((*first)["deviceId"], sample_device_id);
  EXPECT_EQ((*second)["deviceId"], sample_device_id);
  int made = 0;
  // Counts the attempts to make a key, which matching device ids alone would not reveal.
  for (const auto& line : storage_->calls()) made += line.starts_with("create_persisted_key") ? 1 : 0;
  EXPECT_EQ(made, 1);
  expect_all_released();
}

TEST_F(Commands, DeviceSignSignsTheChallengeAndRepliesInItsKeyOrder) {
  auto reply = sign("hello");
  ASSERT_TRUE(reply.has_value()) << reply.error();
  EXPECT_EQ(keys_of(*reply),
            (std::vector<std::string>{"publicKey", "signature", "deviceId", "computerName", "appVersion"}));
  EXPECT_EQ((*reply)["publicKey"], sample_public_key);
  // The signature goes out in the URL-safe Base64 alphabet, over the bytes the fake storage
  // returned.
  EXPECT_EQ((*reply)["signature"], base64url_encode(testing::sample_signature()));
  EXPECT_EQ((*reply)["deviceId"], sample_device_id);
  EXPECT_EQ((*reply)["computerName"], "DESK-01");
  EXPECT_EQ((*reply)["appVersion"], "0.3.0");
  // SHA-256("hello"), and nothing else, reaches the key storage.
  ASSERT_EQ(storage_->digests().size(), 1u);
  EXPECT_EQ(hex_lower(storage_->digests()[0]), "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824");
  // One opening serves the public key and the signature.
  EXPECT_EQ(storage_->opened(), 2);
  expect_all_released();
}

TEST_F(Commands, TheChallengeIsOneTo512BytesOfUtf8) {
  struct Case {
    const char* name;
    std::string challenge;
    // The underscore is there because signed is a keyword.
    bool signed_;
  };
  // The limit counts bytes, not characters: 171 characters of three bytes are 513 bytes and
  // refused, 256 of two bytes are 512 and accepted. White space counts like the rest, so a single
  // space is a valid challenge.
  const Case cases[] = {
      {"empty", "", false},
      {"one byte", "a", true},
      {"512 ASCII characters", repeat("a", 512), true},
      {"513 ASCII characters", repeat("a", 513), false},
      {"170 three-byte characters (510 bytes)", repeat("\xE2\x82\xAC", 170), true},
      {"171 three-byte characters (513 bytes)", repeat("\xE2\x82\xAC", 171), false},
      {"256 two-byte characters (512 bytes)", repeat("\xC3\xA9", 256), true},
      {"128 four-byte characters (512 bytes)", repeat("\xF0\x9F\x94\x91", 128), true},
      {"spaces and line breaks", " a b\r\n\tc ", true},
      {"only a space", " ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new storage for each case starts the digests and calls at zero; without the SetUp() after
    // it the handler would go on using the old one.
    storage_ = std::make_shared<FakeKeyStorage>();
    SetUp();
    auto reply = sign(c.challenge);
    if (c.signed_) {
      ASSERT_TRUE(reply.has_value()) << reply.error();
      ASSERT_EQ(storage_->digests().size(), 1u);
      // Hashes the challenge exactly as given, so trimming or changing line breaks on the way
      // would show as another digest.
      Sha256Digest digest = sha256(as_bytes(c.challenge));
      EXPECT_EQ(storage_->digests()[0], Bytes(digest.begin(), digest.end()));
    } else {
      ASSERT_FALSE(reply.has_value());
      EXPECT_EQ(reply.error(), "The challenge is not valid.");
      // The length is checked before the storage is touched.
      expect_nothing_opened();
    }
  }
}

TEST_F(Commands, ATrailingSpaceChangesTheSignedBytes) {
  ASSERT_TRUE(sign("text").has_value());
  ASSERT_TRUE(sign("text ").has_value());
  // Both calls went to one storage, which lists the digests of the two in turn.
  auto digests = storage_->digests();
  ASSERT_EQ(digests.size(), 2u);
  EXPECT_NE(digests[0], digests[1]);
}

TEST_F(Commands, ArgumentErrorsComeBeforeTheOriginCheck) {
  const std::string prefix = "invalid args `challenge` for command `device_sign`: ";
  struct Case {
    Json args;
    std::string error;
  };
  const Case cases[] = {
      {Json::object(), prefix + "command device_sign missing required key challenge"},
      {{{"other", "x"}}, prefix + "command device_sign missing required key challenge"},
      {{{"challenge", 5}}, prefix + "invalid type: integer `5`, expected a string"},
      {{{"challenge", nullptr}}, prefix + "invalid type: unit value, expected a string"},
      {{{"challenge", Json::array()}}, prefix + "invalid type: sequence, expected a string"},
  };
  // The second page would be refused for its origin, yet it gets the same argument error as the
  // site page. A refusal there would mean that the origin check had moved ahead of decoding.
  for (const std::string& page : {site_url(), std::string("https://elsewhere.example/")}) {
    app_->show("main", page);
    for (const Case& c : cases) {
      SCOPED_TRACE(page + " " + c.args.dump());
      auto reply = call("device_sign", c.args);
      ASSERT_FALSE(reply.has_value());
      EXPECT_EQ(reply.error(), c.error);
    }
  }
  expect_nothing_opened();
}

TEST_F(Commands, PagesOutsideTheSiteAreRefusedAndOpenNothing) {
  const std::string host(config::service_host);
  // Near misses of the site's address: another scheme, a port, a dot after the host, an unlisted
  // subdomain, and the host as the start of a longer one. The blob address carries the site's
  // origin inside and is still refused, as are the shell's own pages and text that is no URL.
  const std::string pages[] = {
      "http://" + host + "/",
      "https://" + host + ":8443/",
      "https://" + host + "./",
      "https://sub." + host + "/",
      "https://elsewhere.example/",
      "https://" + host + ".elsewhere.example/",
      "veskor-app://veskor.localhost/index.html",
      "http://veskor.localhost/index.html",
      "about:blank",
      "data:text/html,hello",
      "blob:https://" + host + "/0b8ec8b6-2a1f-4d1e-9f5e-0c2a1c9d7e11",
      "",
      "not a URL",
  };
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    app_->show("main", page);
    // On a site page the empty and the 600-byte challenge would fail for their length. The refusal
    // here shows that the origin is checked before the length, so the order is decoding, origin,
    // length, storage.
    for (const std::string& challenge : {std::string("c"), std::string(), repeat("a", 600)}) {
      auto reply = sign(challenge);
      ASSERT_FALSE(reply.has_value());
      EXPECT_EQ(reply.error(), refusal);
    }
    auto reply = call("shell_info");
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error(), refusal);
  }
  expect_nothing_opened();
}

TEST_F(Commands, ACallFromAWindowThatIsGoneIsRefused) {
  for (const char* command : {"shell_info", "device_sign"}) {
    SCOPED_TRACE(command);
    // The fixture shows only "main", so this label has no window whose address could be checked.
    // The call must still get a reply.
    auto reply = call(command, {{"challenge", "c"}}, "view-7");
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error(), refusal);
  }
  expect_nothing_opened();
}

TEST_F(Commands, SitePagesPass) {
  const std::string host(config::service_host);
  // Port 443 is the default of https and the same as no port, unlike 8443 in the test above.
  // Credentials, path, query and fragment do not count against a page.
  const std::string pages[] = {
      "https://" + host + "/",
      "https://www." + host + "/account?tab=devices#keys",
      "https://" + host + ":443/",
      "https://user:secret@" + host + "/x",
  };
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    app_->show("main", page);
    EXPECT_TRUE(call("shell_info").has_value());
    EXPECT_TRUE(sign("c").has_value());
  }
  expect_all_released();
}

TEST_F(Commands, TheCheckReadsTheAddressTheWindowShowsWhenItRuns) {
  // The address the call was sent from does not count, only the window's
  // address at the time of the check.
  struct Case {
    std::string sent_from;
    std::string shown;
    bool passes;
  };
  // Sender and window disagree in both rows, so a check that read the sender's address would get
  // both wrong.
  const Case cases[] = {
      {site_url(), "https://elsewhere.example/", false},
      {"https://elsewhere.example/", site_url(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    app_->show("main", c.shown);
    std::promise<webshell::InvokeResult> replied;
    // Built by hand, since the call() helper has no way to give a sender address apart from the
    // window's.
    webshell::Invoke invoke;
    invoke.command = "shell_info";
    invoke.args = Json::object();
    invoke.caller = {"main", c.sent_from, false};
    invoke.respond = [&](webshell::InvokeResult result) { replied.set_value(std::move(result)); };
    app_->send(std::move(invoke));
    auto arrived = replied.get_future();
    // Waits with a bound before get(), which would block for good if the reply never came.
    ASSERT_EQ(arrived.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "no reply";
    auto reply = arrived.get();
    EXPECT_EQ(reply.has_value(), c.passes);
    if (!c.passes) {
      EXPECT_EQ(reply.error(), refusal);
    }
  }
}

TEST_F(Commands, KeyStorageFailuresReachThePageOfDeviceSign) {
  struct Case {
    const char* name;
    // Applied to the new storage before SetUp() starts an application on it.
    std::function<void(FakeKeyStorage&)> script;
    std::string error;
  };
  // Each row breaks one later step of the same path: open the store, open or make the key, export
  // it, sign. The storage's status appears in the message as eight hex digits; the short blob has
  // none, because there the export itself succeeds.
  const Case cases[] = {
      {"no key store", [](FakeKeyStorage& s) { s.providers[software].open = 0x8009001e; },
       "Opening the key store failed (0x8009001e)"},
      {"no key", [](FakeKeyStorage& s) { s.providers[software].open_key = 0x80090029; },
       "Opening the device key failed (0x80090029)"},
      {"no making",
       [](FakeKeyStorage& s) {
         // Only a missing key leads on to making one. Another failure of opening, as in the row
         // before, ends the call there.
         s.providers[software].open_key = nte_bad_keyset;
         s.providers[software].create = 0x80090009;
       },
       "Making the device key failed (0x80090009)"},
      {"no public key", [](FakeKeyStorage& s) { s.export_status = 0x80090029; },
       "Reading the public key failed (0x80090029)"},
      {"a short blob", [](FakeKeyStorage& s) { s.export_size = 40; }, "The public key has an unexpected size."},
      {"no signature", [](FakeKeyStorage& s) { s.sign_status = 0x80090027; }, "Signing failed (0x80090027)"},
      {"no signature size", [](FakeKeyStorage& s) { s.sign_size_status = 0x8009000b; }, "Signing failed (0x8009000b)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storage_ = std::make_shared<FakeKeyStorage>();
    c.script(*storage_);
    SetUp();
    auto reply = sign("c");
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error(), c.error);
    expect_all_released();
  }
}

TEST_F(Commands, OnlyTheTwoExactNamesAreTaken) {
  // A second handler, called directly, so that its return value can be seen.
  auto handler = make_command_handler(storage_, [](std::string_view) { return std::optional<std::string>(); });
  for (const char* name : {"Shell_info", "SHELL_INFO", "Device_sign", "device_sign ", " shell_info", "device-sign",
                           "shellinfo", "", "device_signx"}) {
    SCOPED_TRACE(name);
    bool responded = false;
    webshell::Invoke invoke;
    invoke.command = name;
    invoke.args = {{"challenge", "c"}};
    invoke.caller = {"main", site_url(), false};
    invoke.respond = [&](webshell::InvokeResult) { responded = true; };
    // False means the call was not taken. The handler must then leave respond alone, because the
    // shell sends the answer and the page expects one reply.
    EXPECT_FALSE(handler(app_->handle(), invoke));
    EXPECT_FALSE(responded);
    // Through the bridge the shell answers such a call itself.
    auto reply = app_->call(name, {{"challenge", "c"}});
    ASSERT_TRUE(reply.has_value());
    ASSERT_FALSE(reply->result.has_value());
    EXPECT_EQ(reply->result.error(), webshell::unknown_command_error(name));
  }
  expect_nothing_opened();
}

TEST_F(Commands, TwoSigningCallsRunAtOnceAndBothSucceed) {
  // Each call holds its signature until the other is signing too.
  storage_->sign_rendezvous = 2;
  std::promise<webshell::InvokeResult> replies[2];
  // Both calls are sent before either reply is awaited. Waiting for the first one here would keep
  // the second from ever joining it.
  for (auto& replied : replies) {
    webshell::Invoke invoke;
    invoke.command = "device_sign";
    invoke.args = {{"challenge", "both"}};
    invoke.caller = {"main", site_url(), false};
    // replied refers to an element of the array, not to a copy in the loop, so the captured
    // reference outlives the round.
    invoke.respond = [&replied](webshell::InvokeResult result) { replied.set_value(std::move(result)); };
    app_->send(std::move(invoke));
  }
  for (auto& replied : replies) {
    auto arrived = replied.get_future();
    ASSERT_EQ(arrived.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "no reply";
    auto reply = arrived.get();
    ASSERT_TRUE(reply.has_value()) << reply.error();
    EXPECT_EQ((*reply)["deviceId"], sample_device_id);
  }
  // Two good replies could also come from calls that ran one after the other; this shows that they
  // overlapped.
  EXPECT_TRUE(storage_->all_met()) << "the two signing calls never ran at the same time";
  expect_all_released();
}

TEST_F(Commands, ThePublicKeySentIsTheKeyThatSigned) {
  // The platform provider fails once, then works: each opening of the key
  // may land in another provider, so there is only one.
  const std::string platform(key_providers[0]);
  storage_->providers[platform] = {};
  // Only the first opening fails, so the call falls back to the software provider. If it opened
  // the key again for signing, it would land in the platform provider and sign with another key
  // than the one it sent.
  storage_->open_overrides[0] = 0x80090030;
  ASSERT_TRUE(sign("c").has_value());
  // The call and the key handle it used, of each export and signing.
  std::vector<std::string> used;
  for (const auto& line : storage_->calls()) {
    if (!line.starts_with("export_key") && !line.starts_with("sign_hash")) continue;
    // Cuts the line after the handle: the search for a space starts at "key=", past the one that
    // follows the call's name.
    used.push_back(line.substr(0, line.find(' ', line.find("key="))));
  }
  // Exporting and signing take two calls each, and all four must name the same handle.
  EXPECT_EQ(used,
            (std::vector<std::string>{"export_key key=2", "export_key key=2", "sign_hash key=2", "sign_hash key=2"}));
  expect_all_released();
}

TEST_F(Commands, FirstCallsAtOnceOnANewAccountShareOneKey) {
  storage_->providers[software].open_key = nte_bad_keyset;
  // Holds the calls until both have found the key missing, the moment at which each would go on to
  // make its own.
  storage_->missing_key_rendezvous = 2;
  std::promise<webshell::InvokeResult> replies[2];
  const char* commands[2] = {"shell_info", "device_sign"};
  for (int i = 0; i < 2; ++i) {
    webshell::Invoke invoke;
    invoke.command = commands[i];
    invoke.args = {{"challenge", "first"}};
    invoke.caller = {"main", site_url(), false};
    // Binds the element itself, since i changes before the reply comes.
    invoke.respond = [&replied = replies[i]](webshell::InvokeResult result) { replied.set_value(std::move(result)); };
    app_->send(std::move(invoke));
  }
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(commands[i]);
    auto arrived = replies[i].get_future();
    ASSERT_EQ(arrived.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "no reply";
    auto reply = arrived.get();
    ASSERT_TRUE(reply.has_value()) << reply.error();
    EXPECT_EQ((*reply)["deviceId"], sample_device_id);
  }
  EXPECT_TRUE(storage_->all_met()) << "the two calls never found the key missing at once";
  int made = 0;
  for (const auto& line : storage_->calls()) made += line.starts_with("create_persisted_key") ? 1 : 0;
  // One attempt for two calls: the later one has to find the key the other made, not make one over
  // it.
  EXPECT_EQ(made, 1);
  expect_all_released();
}

}  // namespace
}  // namespace veskor::identity
