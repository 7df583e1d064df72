/*
 * Sorts a request by address, then method, then path, and builds the answer without copying file
 * contents: a body is a span over the configured bytes or a literal. Refusals and found files take
 * their headers from one helper, so they differ only in status, type, body and the 405's extra
 * header.
 */
#include "webshell/packaged_response.h"

#include "base/url.h"
#include "webshell/local_origin.h"

namespace veskor::webshell {
namespace {

// Literals last for the whole run, so a body span over them meets the lifetime that
// PackagedResponse::body promises.
constexpr std::string_view not_found_body = "Not Found";
constexpr std::string_view not_allowed_body = "Method Not Allowed";

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The policy goes with refusals as well: a page of the origin never loads without it.
PackagedResponse with_policy(const AppConfig& config, int status, std::string reason, std::string_view content_type,
                             std::span<const std::uint8_t> body) {
  PackagedResponse response{status, std::move(reason), {}, body};
  response.headers = {{"Content-Type", std::string(content_type)},
                      {"Content-Length", std::to_string(body.size())},
                      {"Content-Security-Policy", config.content_security_policy},
                      {"Cache-Control", "no-store"},
                      {"X-Content-Type-Options", "nosniff"}};
  return response;
}

}  // namespace

std::optional<PackagedResponse> answer_packaged_request(const AppConfig& config, std::string_view uri,
                                                        std::string_view method) {
  auto url = parse_url(uri);
  if (!url || !is_local_origin(*url)) return std::nullopt;
  if (method != "GET" && method != "HEAD") {
    PackagedResponse refused =
        with_policy(config, 405, "Method Not Allowed", "text/plain; charset=utf-8", bytes_of(not_allowed_body));
    refused.headers.emplace_back("Allow", "GET, HEAD");
    return refused;
  }
  for (const auto& file : config.packaged_files) {
    if (file.path != url->pathname()) continue;
    PackagedResponse found = with_policy(config, 200, "OK", file.content_type, file.bytes);
    // Emptied only after with_policy has set Content-Length: for a file of 1200 bytes, HEAD still
    // announces 1200, as GET would.
    if (method == "HEAD") found.body = {};
    return found;
  }
  PackagedResponse missing =
      with_policy(config, 404, "Not Found", "text/plain; charset=utf-8", bytes_of(not_found_body));
  if (method == "HEAD") missing.body = {};
  return missing;
}

// The CRLF goes between lines, with none at the end; an engine that wants a closing one must have
// it added by the caller. No headers give an empty string.
std::string header_block(const PackagedResponse& response) {
  std::string block;
  for (const auto& [name, value] : response.headers) {
    if (!block.empty()) block += "\r\n";
    block.append(name).append(": ").append(value);
  }
  return block;
}

}  // namespace veskor::webshell
