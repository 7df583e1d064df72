// An HTTP client made when the first request is sent: the system's client
// starts libcurl and OpenSSL (or WinHTTP), which the program's start does
// not need, since the first update check comes 20 seconds later.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "updates/http_client.h"

namespace veskor::updates {

class FirstUseHttpClient final : public HttpClient {
 public:
  using Factory = std::function<std::unique_ptr<HttpClient>()>;
  explicit FirstUseHttpClient(Factory make) : make_(std::move(make)) {}

  // Any thread; the client is made once, by whichever request comes first.
  std::expected<int, std::string> get(const HttpRequest& request, const HttpResponseHandler& handler) override;

 private:
  Factory make_;
  std::once_flag made_;
  std::unique_ptr<HttpClient> client_;
};

}  // namespace veskor::updates
