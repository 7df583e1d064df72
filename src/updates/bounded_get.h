// A GET whose body is read into memory, up to a limit.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>

#include "base/encoding.h"
#include "updates/http_client.h"

namespace veskor::updates {

struct BoundedAnswer {
  int status = 0;
  Bytes body;  // empty when the body was not wanted
};

// Sends `request`, which must be https, and reads the body only when
// `wants_body(status)`. A body announced or found to be longer than
// `max_bytes` fails the request; reading stops there, so no more than
// `max_bytes` are ever held. `on_kept`, when given, sees each chunk as it
// is added to the body, so work over the body can go on while it arrives.
std::expected<BoundedAnswer, std::string> get_bounded(
    HttpClient& http, const HttpRequest& request, std::uint64_t max_bytes,
    const std::function<bool(int status)>& wants_body,
    const std::function<void(std::span<const std::uint8_t> chunk)>& on_kept = nullptr);

}  // namespace veskor::updates
