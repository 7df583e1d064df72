/*
 * Runs get_bounded against an in-memory client and checks what reaches the caller, what reaches
 * the chunk callback and how far the client was read. The announced length is judged at the head,
 * before a body is read, and the delivered bytes are counted as they arrive, so an announcement
 * that is too short does not lift the limit. The scheme is checked before the client is asked at
 * all.
 */
#include "updates/bounded_get.h"

#include <gtest/gtest.h>

#include "fake_http_client.h"

namespace veskor::updates {
namespace {

using testing::FakeAnswer;
using testing::FakeHttpClient;

// The expected messages spell out 20 bytes, so they must change along with this value.
constexpr std::uint64_t limit = 20;
constexpr std::string_view address = "https://updates.test/file";

TEST(GetBounded, ReadsUpToTheLimitAndNoFurther) {
  const std::string at_limit(limit, 'a');
  // The fake hands out seven bytes at a time, so the total runs 7, 14, 21 and crosses the limit of
  // 20 at the third chunk.
  const std::string long_body(100, 'b');
  struct Case {
    std::string name;
    FakeAnswer answer;
    std::string error;  // empty: the body comes back whole
    // Stays false when the request fails or the head is answered with Skip, since the fake sets
    // its flag only after both.
    bool body_read;
  };
  const Case cases[] = {
      {"body at the limit", {200, at_limit}, "", true},
      {"body at the limit, announced", {200, at_limit, std::nullopt, limit}, "", true},
      {"empty body", {200, ""}, "", true},
      {"body beyond the limit", {200, long_body}, "the answer is longer than 20 bytes", true},
      {"body beyond the limit, announced too short",
       {200, long_body, std::nullopt, 10},
       "the answer is longer than 20 bytes",
       true},
      {"announced beyond the limit",
       {200, "small", std::nullopt, limit + 1},
       "the answer is longer than 20 bytes",
       false},
      {"announced far beyond the limit",
       {200, "", std::nullopt, UINT64_MAX},
       "the answer is longer than 20 bytes",
       false},
      {"unwanted body is never measured", {404, long_body, std::nullopt, UINT64_MAX}, "", false},
      {"request failure", {200, "", "the connection broke"}, "the connection broke", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpClient http;
    http.answers[std::string(address)] = c.answer;
    std::string seen;
    auto answer = get_bounded(
        http, {std::string(address), {}}, limit, [](int status) { return status == 200; },
        [&seen](std::span<const std::uint8_t> chunk) { seen.append(chunk.begin(), chunk.end()); });
    EXPECT_EQ(http.body_read, c.body_read);
    // What is seen is what is kept, as it is kept: never beyond the limit.
    EXPECT_LE(seen.size(), limit);
    EXPECT_EQ(seen, c.answer.body.substr(0, seen.size()));
    // Reading stops at the chunk that crosses the limit.
    EXPECT_LT(http.bytes_delivered, limit + 7);
    if (c.error.empty()) {
      ASSERT_TRUE(answer) << answer.error();
      EXPECT_EQ(answer->status, c.answer.status);
      // A status the predicate turns down is still a successful result: the 404 comes back with an
      // empty body, not with its 100 bytes.
      std::string expected_body = c.body_read ? c.answer.body : "";
      EXPECT_EQ(std::string(answer->body.begin(), answer->body.end()), expected_body);
      EXPECT_EQ(seen, expected_body);
    } else {
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error(), c.error);
    }
  }
}

TEST(GetBounded, SendsNothingButHttps) {
  const std::string addresses[] = {"http://updates.test/file", "ftp://updates.test/file", "updates.test/file", ""};
  for (const auto& url : addresses) {
    SCOPED_TRACE(url);
    FakeHttpClient http;
    // The fake would answer this address, so an error can only come from the scheme check.
    http.answers[url] = {200, "body"};
    auto answer = get_bounded(http, {url, {}}, limit, [](int) { return true; });
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "the address does not use https: " + url);
    EXPECT_TRUE(http.requests.empty());
  }
}

}  // namespace
}  // namespace veskor::updates
