// The HTTP port of the updater: one GET with headers, the status, and the
// body as a stream of chunks. Only https: TLS certificates and host names
// are always validated (the adapters have no switch to turn that off), and
// an address or a redirect to any other scheme fails the request.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veskor::updates {

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  std::string url;
  std::vector<HttpHeader> headers;
};

// What the final answer (after redirects) says before its body.
struct ResponseHead {
  int status = 0;
  // The announced length of the body; absent when the body comes in chunks
  // or its length is not given.
  std::optional<std::uint64_t> content_length;
};

// A 2xx status.
inline bool is_success_status(int status) { return status >= 200 && status <= 299; }

enum class BodyChoice { Read, Skip };

struct HttpResponseHandler {
  // Called once with the final answer's head; Skip leaves the body unread
  // and ends the request.
  std::function<BodyChoice(const ResponseHead& head)> on_head;
  // Each body chunk, in order; Skip leaves the rest unread and ends the
  // request.
  std::function<BodyChoice(std::span<const std::uint8_t> chunk)> on_chunk;
};

struct HttpClientOptions {
  // A request fails when no byte arrives for this long. There is no limit
  // on the total time: a slow but moving download goes on.
  std::chrono::seconds no_progress_timeout{60};
  // PEM certificates trusted in addition to the system's anchors.
  std::string extra_trust_anchor_pem;
};

// A minute without progress, and the development trust anchor of the build
// (empty in release builds).
HttpClientOptions default_http_client_options();

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // The status of the answer once it has been handled (also when the
  // handler skipped its body or the rest of it); an error when the address
  // or a redirect is not https, the request cannot be sent, the connection
  // or TLS fails, the body breaks off, or nothing arrives within the
  // no-progress time-out.
  virtual std::expected<int, std::string> get(const HttpRequest& request, const HttpResponseHandler& handler) = 0;
};

// Defined by the platform: libcurl on Linux, WinHTTP on Windows.
std::unique_ptr<HttpClient> make_system_http_client(const HttpClientOptions& options = default_http_client_options());

}  // namespace veskor::updates
