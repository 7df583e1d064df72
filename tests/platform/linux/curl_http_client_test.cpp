// The libcurl adapter against the local HTTPS server, made by the services
// module the program loads: the test authority is given as the extra trust
// anchor, the way development builds carry theirs.
#include <gtest/gtest.h>

#include "build_config.h"
#include "http_client_cases.h"
#include "platform/linux/services_module.h"

namespace veskor::testing {
namespace {

// Loads the services module and has it make the client. A module that does not load is recorded as
// a test failure and gives null, so callers check the pointer before using it.
std::unique_ptr<updates::HttpClient> module_client(const updates::HttpClientOptions& options) {
  auto module = platform::load_services_module(VESKOR_SERVICES_MODULE);
  if (!module) {
    ADD_FAILURE() << module.error();
    return nullptr;
  }
  return (*module)->make_http_client(options);
}

}  // namespace

// Stands outside the unnamed namespaces so that it has external linkage and other source files can
// call it. It trusts the server's own authority, which the two cases below leave out or spoil.
std::unique_ptr<updates::HttpClient> client_for(const UpdateTestServer& server, std::chrono::seconds no_progress) {
  return module_client({.no_progress_timeout = no_progress, .extra_trust_anchor_pem = server.ca_pem()});
}

namespace {

TEST_F(HttpClientAgainstServer, WithoutTheAnchorTheTestAuthorityIsNotTrusted) {
  // The file exists, so the get below cannot fail merely because there is nothing to serve.
  server_->put_file("small", "x");
  auto client = module_client({.no_progress_timeout = short_time_out, .extra_trust_anchor_pem = ""});
  ASSERT_TRUE(client);
  // Both callbacks accept whatever comes, so a refusal cannot come from the handler.
  updates::HttpResponseHandler handler{[](const updates::ResponseHead&) { return updates::BodyChoice::Read; },
                                       [](std::span<const std::uint8_t>) { return updates::BodyChoice::Read; }};
  EXPECT_FALSE(client->get({server_->url("/files/small"), {}}, handler));
}

TEST_F(HttpClientAgainstServer, AnAnchorThatDoesNotParseFailsClosed) {
  server_->put_file("small", "x");
  // The text has a BEGIN line but no END line, so it holds no complete certificate.
  auto client = module_client(
      {.no_progress_timeout = short_time_out, .extra_trust_anchor_pem = "-----BEGIN CERTIFICATE-----\nAAAA\n"});
  // The client is still made with the bad anchor; the failure is expected from the request.
  ASSERT_TRUE(client);
  updates::HttpResponseHandler handler{[](const updates::ResponseHead&) { return updates::BodyChoice::Read; },
                                       [](std::span<const std::uint8_t>) { return updates::BodyChoice::Read; }};
  EXPECT_FALSE(client->get({server_->url("/files/small"), {}}, handler));
}

TEST(CurlHttpClient, DefaultOptionsWaitAMinuteAndCarryTheBuildsAnchor) {
  auto options = updates::default_http_client_options();
  EXPECT_EQ(options.no_progress_timeout, std::chrono::seconds(60));
  // Compared with the build's configured value, so the case holds whichever anchor the build
  // carries.
  EXPECT_EQ(options.extra_trust_anchor_pem, config::dev_trust_anchor_pem);
}

}  // namespace
}  // namespace veskor::testing
