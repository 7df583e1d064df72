// The updater's HTTP port over libcurl (OpenSSL), made by the services module.
#pragma once

#include <memory>

#include "updates/http_client.h"

namespace veskor::platform {

std::unique_ptr<updates::HttpClient> make_curl_http_client(const updates::HttpClientOptions& options);

}  // namespace veskor::platform
