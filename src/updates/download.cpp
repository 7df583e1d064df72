#include "updates/download.h"

#include <algorithm>

#include "base/ascii.h"
#include "updates/bounded_get.h"
#include "updates/signature.h"

namespace veskor::updates {
namespace {

bool is_success(int status) { return status >= 200 && status <= 299; }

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
  auto answer = get_bounded(http, download_request(update), max_installer_bytes, is_success);
  if (!answer) return std::unexpected("the download failed: " + answer.error());
  if (!is_success(answer->status)) {
    return std::unexpected("the download answered with status " + std::to_string(answer->status));
  }
  auto verified = verify_update_signature(answer->body, update.signature, update.version, updater.settings.pubkey);
  if (!verified) return std::unexpected("the download is not trusted: " + verified.error());
  return std::move(answer->body);
}

}  // namespace veskor::updates
