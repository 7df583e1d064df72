#include "updates/bounded_get.h"

#include "base/url.h"

namespace veskor::updates {

std::expected<BoundedAnswer, std::string> get_bounded(
    HttpClient& http, const HttpRequest& request, std::uint64_t max_bytes,
    const std::function<bool(int status)>& wants_body,
    const std::function<void(std::span<const std::uint8_t> chunk)>& on_kept) {
  // Checked here as well as in the adapters: nothing of an update travels
  // in the clear.
  auto url = parse_url(request.url);
  if (!url || url->scheme() != "https") return std::unexpected("the address does not use https: " + request.url);

  BoundedAnswer answer;
  bool too_long = false;
  HttpResponseHandler handler{
      [&](const ResponseHead& head) {
        if (!wants_body(head.status)) return BodyChoice::Skip;
        if (head.content_length && *head.content_length > max_bytes) {
          too_long = true;
          return BodyChoice::Skip;
        }
        // One allocation for an announced body: grown chunk by chunk, an
        // installer would be copied again at every doubling and touch
        // about twice its size of fresh memory.
        if (head.content_length) answer.body.reserve(static_cast<std::size_t>(*head.content_length));
        return BodyChoice::Read;
      },
      [&](std::span<const std::uint8_t> chunk) {
        if (chunk.size() > max_bytes - answer.body.size()) {
          too_long = true;
          return BodyChoice::Skip;
        }
        answer.body.insert(answer.body.end(), chunk.begin(), chunk.end());
        if (on_kept) on_kept(chunk);
        return BodyChoice::Read;
      },
  };
  auto status = http.get(request, handler);
  if (too_long) return std::unexpected("the answer is longer than " + std::to_string(max_bytes) + " bytes");
  if (!status) return std::unexpected(status.error());
  answer.status = *status;
  return answer;
}

}  // namespace veskor::updates
