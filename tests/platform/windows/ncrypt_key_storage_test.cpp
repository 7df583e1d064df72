// The Windows key storage adapter under Wine, whose NCrypt opens any provider
// but cannot open or make a persisted ECDSA key (NTE_NOT_SUPPORTED): the
// failure path end to end. The success path needs real Windows.
#include "platform/windows/ncrypt_key_storage.h"

#include <windows.h>
#include <gtest/gtest.h>

#include "headless_app.h"
#include "identity/commands.h"
#include "identity/device_key_handles.h"
#include "identity/device_key_store.h"
#include "identity/read_public_key.h"
#include "identity/sign_digest.h"

namespace veskor::platform {
namespace {

// Wine's ntdll exports wine_get_version and Windows' own does not, so finding the export is enough
// to tell the two apart; it is looked up, never called.
bool running_under_wine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

class NcryptUnderWine : public ::testing::Test {
 protected:
  // A skip raised in SetUp keeps the test body from running, so on real Windows no test of this
  // fixture reaches a storage call.
  void SetUp() override {
    // On real Windows these calls would make a key in the user's store.
    if (!running_under_wine()) GTEST_SKIP() << "checks Wine's NCrypt; verify the success path on Windows";
  }
};

// 0x80090029 is NTE_NOT_SUPPORTED, the status open_key gives in the first test, here as the text
// callers get.
constexpr std::string_view wine_error = "Opening the device key failed (0x80090029)";

TEST_F(NcryptUnderWine, EachCallIsTheNcryptFunctionOfItsName) {
  NcryptKeyStorage storage;
  for (std::string_view provider_name : identity::key_providers) {
    SCOPED_TRACE(provider_name);
    // Starts at 0 so that the check after the call shows a handle was really written.
    identity::KeyStorageHandle provider = 0;
    ASSERT_EQ(storage.open_storage_provider(provider, provider_name, 0), 0u);
    EXPECT_NE(provider, 0u);
    identity::KeyStorageHandle key = 0;
    EXPECT_EQ(storage.open_key(provider, key, identity::device_key_name, 0, identity::ncrypt_silent_flag),
              identity::nte_not_supported);
    EXPECT_EQ(storage.free_object(provider), 0u);
  }
}

TEST_F(NcryptUnderWine, TheCallerGetsOnlyTheSoftwareProvidersError) {
  NcryptKeyStorage storage;
  identity::DeviceKeyStore store(storage);
  auto key = identity::read_public_key(store);
  ASSERT_FALSE(key.has_value());
  EXPECT_EQ(key.error(), wine_error);
  // The digest's content plays no part: the expected error is about opening the key, which signing
  // needs first.
  auto signature = identity::sign_digest(store, Sha256Digest{});
  ASSERT_FALSE(signature.has_value());
  EXPECT_EQ(signature.error(), wine_error);
}

TEST_F(NcryptUnderWine, ThePageSeesANullDeviceIdAndTheSigningError) {
  // The computer name is a fixed answer, so the whole shell_info reply can be compared as one
  // string.
  testing::HeadlessApp app(
      identity::make_command_handler(identity::make_system_key_storage("localhost.app"),
                                     [](std::string_view) -> std::optional<std::string> { return "WINE-PC"; }));
  app.show("main", testing::site_url("/account"));

  auto info = app.call("shell_info", Json::object());
  ASSERT_TRUE(info.has_value()) << "no reply";
  ASSERT_TRUE(info->result.has_value()) << info->result.error();
  // A key that cannot be opened is no error here: the call succeeds with a null deviceId, while
  // device_sign below fails with the storage's message.
  EXPECT_EQ(info->result->dump(),
            R"({"bridge":1,"appVersion":"0.3.0","platform":"windows","computerName":"WINE-PC","deviceId":null})");

  auto signed_ = app.call("device_sign", {{"challenge", "hello"}});
  ASSERT_TRUE(signed_.has_value()) << "no reply";
  ASSERT_FALSE(signed_->result.has_value());
  EXPECT_EQ(signed_->result.error(), wine_error);
}

}  // namespace
}  // namespace veskor::platform
