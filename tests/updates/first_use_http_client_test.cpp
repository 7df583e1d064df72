/*
 * Checks a client that puts off making the real HTTP client until a request needs it. The factory
 * given to the constructor counts its calls, which shows that it runs once, at the first request,
 * even when several threads ask together. A factory that yields nothing turns into an error of the
 * request.
 */
#include "updates/first_use_http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "fake_http_client.h"

namespace veskor::updates {
namespace {

constexpr char url[] = "https://updates.test/desktop/latest.json";

// Answers every request with one status and keeps nothing: safe on any thread.
class StatusClient final : public HttpClient {
 public:
  std::expected<int, std::string> get(const HttpRequest&, const HttpResponseHandler&) override { return 204; }
};

HttpResponseHandler read_all() {
  return {[](const ResponseHead&) { return BodyChoice::Read; },
          [](std::span<const std::uint8_t>) { return BodyChoice::Read; }};
}

TEST(FirstUseHttpClient, MakesTheClientAtTheFirstRequestOnly) {
  std::atomic<int> made = 0;
  testing::FakeHttpClient* fake = nullptr;
  FirstUseHttpClient client([&] {
    ++made;
    auto made_client = std::make_unique<testing::FakeHttpClient>();
    made_client->answers[url] = {204, ""};
    // Borrowed from the client, which owns the fake from here on, so the pointer is good only
    // while the client lives.
    fake = made_client.get();
    return made_client;
  });
  EXPECT_EQ(made, 0);

  // The fake answers 204 for this address, so the status also shows that the request was passed
  // on.
  EXPECT_EQ(client.get({url, {}}, read_all()), 204);
  EXPECT_EQ(client.get({url, {{"Accept", "application/json"}}}, read_all()), 204);
  EXPECT_EQ(made, 1);
  ASSERT_NE(fake, nullptr);
  ASSERT_EQ(fake->requests.size(), 2U);
  EXPECT_EQ(fake->header(1, "Accept"), "application/json");
}

TEST(FirstUseHttpClient, RequestsFromManyThreadsShareOneClient) {
  std::atomic<int> made = 0;
  FirstUseHttpClient client([&] {
    ++made;
    return std::make_unique<StatusClient>();
  });
  std::atomic<int> answered = 0;
  {
    // The jthreads join when this vector is destroyed at the end of the block, so both counters
    // are final when they are checked.
    std::vector<std::jthread> threads;
    threads.reserve(8);
    for (int i = 0; i < 8; ++i) {
      threads.emplace_back([&] {
        // Counted with an atomic and checked outside, so each thread's answer matters and not just
        // the number of clients made.
        if (client.get({url, {}}, read_all()) == 204) ++answered;
      });
    }
  }
  EXPECT_EQ(made, 1);
  EXPECT_EQ(answered, 8);
}

TEST(FirstUseHttpClient, AClientThatCannotBeMadeFailsTheRequest) {
  FirstUseHttpClient client([] { return std::unique_ptr<HttpClient>(); });
  auto answer = client.get({url, {}}, read_all());
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "the HTTP client could not start");
}

}  // namespace
}  // namespace veskor::updates
