// The cases every HTTP adapter of the updater must pass against a real
// local HTTPS server, and the update check and download over it. Included
// by the one platform test file of each adapter, which defines
// client_for().
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "minisign_tool.h"
#include "update_test_server.h"
#include "updates/check.h"
#include "updates/download.h"
#include "updates/http_client.h"

namespace veskor::testing {

// The platform's adapter, trusting the server's test authority, with the
// given no-progress time-out.
std::unique_ptr<updates::HttpClient> client_for(const UpdateTestServer& server, std::chrono::seconds no_progress);

// Short, so that the hanging cases end soon; the product uses a minute.
constexpr std::chrono::seconds short_time_out{2};
// For requests that must succeed: a loaded machine (a sanitizer build, a
// build beside it) may hold a handshake or a chunk back for seconds.
constexpr std::chrono::seconds generous_time_out{60};

// Runs an adapter's updates::HttpClient against a local HTTPS server, first by itself and then
// underneath the update check and download. One server and one minisign key are made before the
// first test and shared through static pointers. A test puts its files on the server, sends a
// table of requests through clients from client_for(), and compares the returned status or error
// with what its handler collected. The server's request log then shows what was really sent. That
// log and the files outlast a single test, so a loop over requests() can also meet requests of
// tests that ran earlier.
class HttpClientAgainstServer : public ::testing::Test {
 protected:
  // Starting the server and making the key run outside programs, each waited for, so this is done
  // once for the suite and not per test.
  static void SetUpTestSuite() {
    server_ = new UpdateTestServer;
    key_ = new MinisignKey;
  }
  static void TearDownTestSuite() {
    delete key_;
    delete server_;
  }
  // The constructors of the server and the key only keep a flag when something goes wrong. It is
  // turned into a failure here, where a fatal assertion also makes GoogleTest skip the test body,
  // which would otherwise use ports that are 0 or a key that is not there.
  void SetUp() override {
    ASSERT_TRUE(server_->ready()) << "the test server did not start";
    ASSERT_TRUE(key_->ok()) << "minisign -G failed";
  }

  // The same text at every call, just over 300,000 bytes. The number differs from line to line
  // ("chunk 0", "chunk 7919", "chunk 15838"), so a piece that is lost, repeated or out of place
  // shows in a comparison. The loop ends while i * 7919 is near 155 million, well within an int.
  static std::string blob() {
    std::string data;
    for (int i = 0; data.size() < 300'000; ++i) data += "chunk " + std::to_string(i * 7919) + "\n";
    return data;
  }

  static UpdateTestServer* server_;
  static MinisignKey* key_;
};

// Inline, so that the header itself can define the static members without a second definition when
// more than one source file includes it.
inline UpdateTestServer* HttpClientAgainstServer::server_ = nullptr;
inline MinisignKey* HttpClientAgainstServer::key_ = nullptr;

TEST_F(HttpClientAgainstServer, AnswersOfTheServer) {
  const std::string data = blob();
  server_->put_file("blob", data);
  struct Case {
    std::string name;
    std::string path;
    // Chooses the server's port: false sends the request to the one whose certificate the client
    // must refuse.
    bool trusted = true;
    updates::BodyChoice choice = updates::BodyChoice::Read;
    int status = 0;  // 0: the request fails
    std::string body = "";
  };
  // Rows that stop before the status keep it at 0 and so must fail. The unread body expects 200
  // with an empty text, which proves that no chunk was handed over after Skip.
  const Case cases[] = {
      {"success", "/files/blob", true, updates::BodyChoice::Read, 200, data},
      {"success, body left unread", "/files/blob", true, updates::BodyChoice::Skip, 200},
      {"204", "/status/204", true, updates::BodyChoice::Read, 204},
      {"404", "/status/404", true, updates::BodyChoice::Read, 404},
      {"redirect followed", "/redirect/blob", true, updates::BodyChoice::Read, 200, data},
      {"body in chunks", "/chunked/blob", true, updates::BodyChoice::Read, 200, data},
      {"server that never answers", "/hang"},
      {"body that stalls", "/stall/blob"},
      {"truncated body", "/truncate/blob"},
      {"untrusted certificate", "/files/blob", false},
  };
  // Only the cases that must fail meet the short time-out.
  auto client = client_for(*server_, generous_time_out);
  // The time-out is fixed when a client is made, so two limits take two clients.
  auto hurried_client = client_for(*server_, short_time_out);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body;
    int statuses = 0;
    // Counts its calls, because a followed redirect must show the handler only the final answer's
    // head: for /redirect/blob the count is 1, not 2.
    updates::HttpResponseHandler handler{
        [&](const updates::ResponseHead&) {
          ++statuses;
          return c.choice;
        },
        [&](std::span<const std::uint8_t> chunk) {
          body.append(chunk.begin(), chunk.end());
          return updates::BodyChoice::Read;
        },
    };
    auto status =
        (c.status == 0 ? hurried_client : client)->get({server_->url(c.path, c.trusted), {{"Accept", "*/*"}}}, handler);
    if (c.status == 0) {
      EXPECT_FALSE(status) << "status " << (status ? *status : 0);
      // The wording is the adapter's own, so it is printed for the reader and not compared. What
      // reached body before the failure is not checked either.
      if (!status) std::cout << "  " << c.name << ": " << status.error() << "\n";
      continue;
    }
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(*status, c.status);
    EXPECT_EQ(statuses, 1);
    // Compared inside EXPECT_TRUE so that a mismatch prints a size and not two texts of 300 kB.
    EXPECT_TRUE(body == c.body) << "body of " << body.size() << " bytes";
  }
}

TEST_F(HttpClientAgainstServer, TellsTheAnnouncedLengthAndStopsWhenAsked) {
  const std::string data = blob();
  server_->put_file("blob", data);
  struct Case {
    std::string name;
    std::string path;
    // Empty when the answer announces no length, as with a chunked body. The terabyte is 2 to the
    // power of 40, which a 32-bit length could not hold.
    std::optional<std::uint64_t> length;  // as announced
    updates::BodyChoice at_head = updates::BodyChoice::Read;
    updates::BodyChoice after_a_chunk = updates::BodyChoice::Read;
  };
  const Case cases[] = {
      {"length given", "/files/blob", data.size()},
      {"body in chunks", "/chunked/blob", std::nullopt},
      // Both end at once, long before the time-out or the body's end.
      {"a terabyte announced, body skipped", "/huge", std::uint64_t{1} << 40, updates::BodyChoice::Skip},
      {"endless body, left after its first chunk", "/endless", std::nullopt, updates::BodyChoice::Read,
       updates::BodyChoice::Skip},
  };
  auto client = client_for(*server_, generous_time_out);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<updates::ResponseHead> head;
    std::string body;
    int chunks = 0;
    updates::HttpResponseHandler handler{
        [&](const updates::ResponseHead& h) {
          head = h;
          return c.at_head;
        },
        [&](std::span<const std::uint8_t> chunk) {
          ++chunks;
          body.append(chunk.begin(), chunk.end());
          return c.after_a_chunk;
        },
    };
    auto status = client->get({server_->url(c.path), {}}, handler);
    // Stopping by Skip is the caller's wish and not an error: get() must still return the status,
    // also when the body was left at the head or after one chunk.
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(*status, 200);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->content_length, c.length);
    // Skip must take effect at once: no chunk after it at the head, and exactly one when the first
    // chunk's handler returns it, even if more data has already arrived.
    if (c.at_head == updates::BodyChoice::Skip) {
      EXPECT_EQ(chunks, 0);
    } else if (c.after_a_chunk == updates::BodyChoice::Skip) {
      EXPECT_EQ(chunks, 1);
    } else {
      EXPECT_TRUE(body == data) << "body of " << body.size() << " bytes";
    }
  }
}

// Plain http must be refused both as the address asked for and as the target of a redirect that
// starts on https.
TEST_F(HttpClientAgainstServer, SpeaksOnlyHttps) {
  server_->put_file("clear", "sent in the clear");
  struct Case {
    std::string name;
    std::string url;
  };
  const Case cases[] = {
      {"http address", server_->plain_url("/files/clear")},
      {"redirect to http", server_->url("/redirect-http/clear")},
  };
  auto client = client_for(*server_, short_time_out);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body;
    updates::HttpResponseHandler handler{
        [](const updates::ResponseHead&) { return updates::BodyChoice::Read; },
        [&](std::span<const std::uint8_t> chunk) {
          body.append(chunk.begin(), chunk.end());
          return updates::BodyChoice::Read;
        },
    };
    auto status = client->get({c.url, {}}, handler);
    EXPECT_FALSE(status) << "status " << (status ? *status : 0);
    if (!status) std::cout << "  " << c.name << ": " << status.error() << "\n";
    EXPECT_EQ(body, "");
  }
  // A client that sent the request in the clear and only then dropped the answer would pass the
  // checks above; the server's log would give it away.
  for (const auto& request : server_->requests()) EXPECT_EQ(request.value("scheme", ""), "https") << request.dump();
}

TEST_F(HttpClientAgainstServer, CheckAndDownloadAnUpdate) {
  const std::string installer = "MZ" + blob();
  server_->put_file("installer.exe", installer);
  auto signature = key_->sign(installer);
  ASSERT_TRUE(signature);
  // Pastes the address and signature into the JSON without escaping. That holds because the
  // signature is Base64 and the test's addresses have no quotes or backslashes.
  auto manifest = [&](const std::string& download_url) {
    return R"({"version": "0.3.1", "pub_date": "2024-05-01T12:00:00Z", "platforms": {"windows-x86_64": {"url": ")" +
           download_url + R"(", "signature": ")" + *signature + R"("}}})";
  };
  // These manifests differ only in the download address, and all are fetched from the trusted port
  // in the cases below. The check therefore succeeds and the failure has to come from the
  // download.
  server_->put_file("latest.json", manifest(server_->url("/files/installer.exe")));
  server_->put_file("latest-404.json", manifest(server_->url("/status/404")));
  server_->put_file("latest-truncated.json", manifest(server_->url("/truncate/installer.exe")));
  server_->put_file("latest-stalled.json", manifest(server_->url("/stall/installer.exe")));
  server_->put_file("latest-hanging.json", manifest(server_->url("/hang")));
  server_->put_file("latest-untrusted.json", manifest(server_->url("/files/installer.exe", false)));
  server_->put_file("latest-plain.json", manifest(server_->plain_url("/files/installer.exe")));
  server_->put_file("latest-redirect-http.json", manifest(server_->url("/redirect-http/installer.exe")));
  server_->put_file("latest-huge.json", manifest(server_->url("/huge")));

  struct Case {
    std::string name;
    std::string endpoint;
    bool trusted_endpoint = true;
    // The first three are compared by name below. Whatever else stands here falls through to the
    // full download and the comparison of its bytes.
    std::string outcome = "";     // "check fails", "no update", "download fails", "installed bytes"
    std::string error_part = "";  // of the download's error
    bool stalls = false;          // a request that must time out
  };
  const Case cases[] = {
      {"update found and downloaded", "/files/latest.json", true, "installed bytes"},
      {"204: no update", "/status/204", true, "no update"},
      {"404 manifest", "/status/404", true, "check fails"},
      {"manifest server never answers", "/hang", true, "check fails", "", true},
      {"manifest truncated", "/truncate/latest.json", true, "check fails"},
      {"manifest behind an untrusted certificate", "/files/latest.json", false, "check fails"},
      {"download 404", "/files/latest-404.json", true, "download fails"},
      {"download truncated", "/files/latest-truncated.json", true, "download fails"},
      {"download stalls", "/files/latest-stalled.json", true, "download fails", "", true},
      {"download never answers", "/files/latest-hanging.json", true, "download fails", "", true},
      {"download behind an untrusted certificate", "/files/latest-untrusted.json", true, "download fails"},
      {"download over http", "/files/latest-plain.json", true, "download fails", "does not use https"},
      {"download redirected to http", "/files/latest-redirect-http.json", true, "download fails"},
      {"download announces a terabyte", "/files/latest-huge.json", true, "download fails",
       "longer than 536870912 bytes"},
  };
  auto patient_client = client_for(*server_, generous_time_out);
  auto hurried_client = client_for(*server_, short_time_out);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The request that must time out meets the short time-out; the others
    // wait as long as a loaded machine needs.
    bool check_stalls = c.stalls && c.outcome == "check fails";
    updates::HttpClient& checking = check_stalls ? *hurried_client : *patient_client;
    // For "download stalls" the check uses the patient client and the download the hurried one.
    // For "manifest server never answers" both are hurried, but the download is never reached.
    updates::HttpClient& downloading = c.stalls ? *hurried_client : *patient_client;
    updates::UpdaterSettings settings;
    settings.endpoints = {server_->url(c.endpoint, c.trusted_endpoint)};
    settings.pubkey = key_->pubkey();
    // The running version is 0.3.0 and the manifests offer 0.3.1, so there is an update to find.
    // The same version returns in the User-Agent checked at the end.
    auto updater = updates::prepare_updater(settings, "0.3.0", {});
    ASSERT_TRUE(updater) << updater.error();
    auto update = updates::check_for_update(*updater, checking);
    if (c.outcome == "check fails") {
      EXPECT_FALSE(update);
      continue;
    }
    // Two layers: the outer one tells whether the check worked, the inner one whether it found an
    // update. A 204 gives a good outer result with nothing inside.
    ASSERT_TRUE(update) << update.error();
    if (c.outcome == "no update") {
      EXPECT_FALSE(*update);
      continue;
    }
    ASSERT_TRUE(*update);
    EXPECT_EQ((*update)->version, "0.3.1");
    auto bytes = updates::download_update(*updater, **update, downloading);
    if (c.outcome == "download fails") {
      ASSERT_FALSE(bytes);
      // An empty error_part is found at position 0 of any text, so rows without one only require
      // that the download fails.
      EXPECT_NE(bytes.error().find(c.error_part), std::string::npos) << bytes.error();
      continue;
    }
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_TRUE(std::string(bytes->begin(), bytes->end()) == installer);
  }

  // The server saw the headers of both requests.
  bool manifest_seen = false, download_seen = false;
  for (const auto& request : server_->requests()) {
    auto path = request.value("path", "");
    auto headers = request.value("headers", Json::object());
    // The other tests ask for different files, so these two paths pick out the updater's own
    // requests from the shared log.
    if (path == "/files/latest.json") {
      manifest_seen = true;
      EXPECT_EQ(headers.value("Accept", ""), "application/json");
      EXPECT_EQ(headers.value("User-Agent", ""), "veskor-updater/0.3.0");
    }
    if (path == "/files/installer.exe") {
      download_seen = true;
      EXPECT_EQ(headers.value("Accept", ""), "application/octet-stream");
      EXPECT_EQ(headers.value("User-Agent", ""), "veskor-updater/0.3.0");
    }
  }
  // Without this the header checks would pass unnoticed if neither path had been requested at all.
  EXPECT_TRUE(manifest_seen && download_seen);
  for (const auto& request : server_->requests()) EXPECT_EQ(request.value("scheme", ""), "https") << request.dump();
}

}  // namespace veskor::testing
