#include "webshell/packaged_response.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "webshell/local_origin.h"

namespace veskor::webshell {
namespace {

constexpr std::uint8_t page_bytes[] = {'<', 'p', '>'};
constexpr std::uint8_t script_bytes[] = {'1', ';'};
const std::array<PackagedFile, 2> files{
    {{"/index.html", "text/html", page_bytes}, {"/launcher.js", "text/javascript", script_bytes}}};

AppConfig config() {
  AppConfig config;
  config.packaged_files = files;
  config.content_security_policy = "default-src 'self'";
  return config;
}

std::string at(std::string_view path) { return local_origin.text() + std::string(path); }

std::optional<std::string> header(const PackagedResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

TEST(PackagedResponse, AnswersEveryAddressOfTheOriginWithThePolicy) {
  struct Case {
    std::string uri;
    const char* method;
    int status;
    const char* content_type;
    std::size_t body_size;
  };
  const Case cases[] = {
      {at("/index.html"), "GET", 200, "text/html", 3},
      {at("/index.html?offline=1&return=https%3A%2F%2Fx%2F"), "GET", 200, "text/html", 3},
      {at("/index.html#top"), "GET", 200, "text/html", 3},
      {at("/launcher.js"), "GET", 200, "text/javascript", 2},
      {at("/launcher.js"), "HEAD", 200, "text/javascript", 0},
      {at("/"), "GET", 404, "text/plain; charset=utf-8", 9},
      {at("/INDEX.html"), "GET", 404, "text/plain; charset=utf-8", 9},
      {at("/index.html/"), "GET", 404, "text/plain; charset=utf-8", 9},
      {at("/%69ndex.html"), "GET", 404, "text/plain; charset=utf-8", 9},
      {at("/sub/index.html"), "GET", 404, "text/plain; charset=utf-8", 9},
      {at("/index.html"), "POST", 405, "text/plain; charset=utf-8", 18},
      {at("/missing"), "PUT", 405, "text/plain; charset=utf-8", 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri + " " + c.method);
    auto response = answer_packaged_request(config(), c.uri, c.method);
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->status, c.status);
    EXPECT_EQ(header(*response, "Content-Type"), c.content_type);
    EXPECT_EQ(header(*response, "Content-Security-Policy"), "default-src 'self'");
    EXPECT_EQ(header(*response, "Cache-Control"), "no-store");
    EXPECT_EQ(response->body.size(), c.body_size);
  }
}

TEST(PackagedResponse, ServesTheExactBytes) {
  PackagedResponse response = answer_packaged_request(config(), at("/index.html"), "GET").value_or(PackagedResponse{});
  EXPECT_EQ(response.body.data(), page_bytes);
  EXPECT_EQ(header(response, "Content-Length"), "3");
}

TEST(PackagedResponse, LeavesOtherAddressesToTheEngine) {
  std::string scheme(local_origin.scheme);
  const std::string others[] = {
      scheme + "://veskor.localhost:8080/index.html",
      scheme + "://user@veskor.localhost/index.html",
      scheme + "://other.localhost/index.html",
      "https://veskor.localhost/index.html",
      "https://localhost/index.html",
      "not a url",
      "",
  };
  for (const auto& uri : others) {
    SCOPED_TRACE(uri);
    EXPECT_FALSE(answer_packaged_request(config(), uri, "GET").has_value());
  }
}

TEST(PackagedResponse, HeaderBlockIsOneLinePerHeader) {
  PackagedResponse response{200, "OK", {{"Content-Type", "text/html"}, {"Cache-Control", "no-store"}}, {}};
  EXPECT_EQ(header_block(response), "Content-Type: text/html\r\nCache-Control: no-store");
}

}  // namespace
}  // namespace veskor::webshell
