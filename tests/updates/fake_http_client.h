// An in-memory HTTP port: answers by URL, records what was asked, whether
// a body was read and how much of it the handler took.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "updates/http_client.h"

namespace veskor::updates::testing {

struct FakeAnswer {
  int status = 200;
  std::string body;
  std::optional<std::string> error = std::nullopt;             // the request fails with this
  std::optional<std::uint64_t> content_length = std::nullopt;  // announced; absent as for a chunked body
};

class FakeHttpClient final : public HttpClient {
 public:
  std::map<std::string, FakeAnswer> answers;
  std::vector<HttpRequest> requests;
  bool body_read = false;
  std::size_t bytes_delivered = 0;

  std::expected<int, std::string> get(const HttpRequest& request, const HttpResponseHandler& handler) override {
    requests.push_back(request);
    auto it = answers.find(request.url);
    if (it == answers.end()) return std::unexpected("connection refused");
    const auto& answer = it->second;
    if (answer.error) return std::unexpected(*answer.error);
    if (handler.on_head({answer.status, answer.content_length}) == BodyChoice::Skip) return answer.status;
    body_read = true;
    // Small chunks, so that callers must append.
    for (std::size_t at = 0; at < answer.body.size(); at += 7) {
      auto chunk = std::string_view(answer.body).substr(at, 7);
      bytes_delivered += chunk.size();
      if (handler.on_chunk({reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size()}) == BodyChoice::Skip) {
        break;
      }
    }
    return answer.status;
  }

  std::optional<std::string> header(std::size_t request, std::string_view name) const {
    for (const auto& h : requests.at(request).headers) {
      if (h.name == name) return h.value;
    }
    return std::nullopt;
  }
};

}  // namespace veskor::updates::testing
