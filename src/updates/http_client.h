// The HTTP port of the updater: one GET with headers, the status, and the
// body as a stream of chunks. TLS certificates and host names are always
// validated; the adapters have no switch to turn that off.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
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

enum class BodyChoice { Read, Skip };

struct HttpResponseHandler {
  // Called once with the final status (after redirects); Skip leaves the
  // body unread and ends the request.
  std::function<BodyChoice(int status)> on_status;
  // Each body chunk, in order.
  std::function<void(std::span<const std::uint8_t>)> on_chunk;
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
  // The status of the answer once it has been handled; an error when the
  // request cannot be sent, the connection or TLS fails, the body breaks
  // off, or nothing arrives within the no-progress time-out.
  virtual std::expected<int, std::string> get(const HttpRequest& request,
                                              const HttpResponseHandler& handler) = 0;
};

// Defined by the platform: libcurl on Linux, WinHTTP on Windows.
std::unique_ptr<HttpClient> make_system_http_client(const HttpClientOptions& options = default_http_client_options());

}  // namespace veskor::updates
