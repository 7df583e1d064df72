#include "updates/download.h"

#include <algorithm>

#include "base/ascii.h"
#include "updates/bounded_get.h"
#include "updates/http_client.h"
#include "updates/signature.h"

namespace veskor::updates {
namespace {

HttpRequest download_request(const AvailableUpdate& update) {
  HttpRequest request{update.download_url.href(), update.request.headers};
  bool has_accept = std::ranges::any_of(
      request.headers, [](const HttpHeader& h) { return equals_ignoring_ascii_case(h.name, "Accept"); });
  if (!has_accept) request.headers.push_back({"Accept", "application/octet-stream"});
  request.headers.push_back({"User-Agent", updater_user_agent()});
  return request;
}

}  // namespace

std::expected<Bytes, std::string> download_update(const Updater& updater, const AvailableUpdate& update,
                                                  HttpClient& http) {
  // A prehashed signature's hash is taken as the body arrives, so the end
  // of the body leaves only the verdict; a legacy one is checked over the
  // kept body. A signature that cannot even be read is reported where any
  // failed check is, after the answer's own failures.
  auto check = SignatureCheck::start(update.signature, update.version, updater.settings.pubkey);
  auto answer = get_bounded(http, download_request(update), max_installer_bytes, is_success_status,
                            [&check](std::span<const std::uint8_t> chunk) {
                              if (check && check->prehashed()) check->update(chunk);
                            });
  if (!answer) return std::unexpected("the download failed: " + answer.error());
  if (!is_success_status(answer->status)) {
    return std::unexpected("the download answered with status " + std::to_string(answer->status));
  }
  if (!check) return std::unexpected("the download is not trusted: " + check.error());
  auto verified = check->prehashed() ? std::move(*check).finish() : std::move(*check).finish(answer->body);
  if (!verified) return std::unexpected("the download is not trusted: " + verified.error());
  return std::move(answer->body);
}

}  // namespace veskor::updates
