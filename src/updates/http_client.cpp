/*
 * Adds the build's extra trust anchor to the default options; the time-out keeps its initial
 * value.
 */
#include "updates/http_client.h"

#include "build_config.h"

namespace veskor::updates {

HttpClientOptions default_http_client_options() {
  HttpClientOptions options;
  options.extra_trust_anchor_pem = std::string(config::dev_trust_anchor_pem);
  return options;
}

}  // namespace veskor::updates
