/*
 * Passes requests on to a client that the first request creates.
 */
#include "updates/first_use_http_client.h"

namespace veskor::updates {

std::expected<int, std::string> FirstUseHttpClient::get(const HttpRequest& request,
                                                        const HttpResponseHandler& handler) {
  std::call_once(made_, [this] { client_ = make_(); });
  // A factory that returned null is not called again, so later requests fail here too.
  if (!client_) return std::unexpected(std::string("the HTTP client could not start"));
  return client_->get(request, handler);
}

}  // namespace veskor::updates
