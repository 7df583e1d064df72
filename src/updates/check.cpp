/*
 * Asks the configured endpoints in order for a manifest and turns a newer version into an update
 * ready for download. Only an unsuccessful status moves on to the next endpoint. A bad address, a
 * failed request or an unusable manifest ends the check with an error, and a 204 or a version that
 * is not newer ends it with no update.
 */
#include "updates/check.h"

#include "updates/bounded_get.h"
#include "updates/endpoint.h"
#include "updates/http_client.h"
#include "updates/manifest.h"

namespace veskor::updates {
namespace {

using Error = std::unexpected<std::string>;

constexpr int no_content = 204;

std::expected<BoundedAnswer, std::string> request_manifest(const Url& address, HttpClient& http) {
  HttpRequest request{address.href(), {{"Accept", "application/json"}, {"User-Agent", updater_user_agent()}}};
  // 204 is itself a 2xx status, so it is excluded by name; its body is skipped, but the status
  // still reaches the caller.
  auto answer = get_bounded(http, request, max_manifest_bytes,
                            [](int status) { return is_success_status(status) && status != no_content; });
  if (!answer) return Error("the update manifest request failed: " + answer.error());
  return answer;
}

// `entry` is taken by value so that its address and signature can be moved out; the manifest and
// the updater are only copied from.
AvailableUpdate available_update(const Updater& updater, const UpdateManifest& manifest, PlatformEntry entry) {
  return AvailableUpdate{
      .version = to_string(manifest.version),
      .current_version = to_string(updater.current_version),
      .notes = manifest.notes,
      .date = manifest.pub_date,
      .download_url = std::move(entry.url),
      .signature = std::move(entry.signature),
      .install = {.install_mode = updater.settings.install_mode,
                  .installer_args = updater.settings.installer_args,
                  .relaunch = true,
                  .program_args = updater.program_args},
      .request = {},
  };
}

}  // namespace

std::expected<std::optional<AvailableUpdate>, std::string> check_for_update(const Updater& updater, HttpClient& http) {
  // This text is returned only when the endpoint list is empty; otherwise each refusing endpoint
  // overwrites it, and the last one's status is reported.
  std::string last_error = "no update endpoint is configured";
  for (const auto& endpoint : updater.endpoints) {
    auto address = resolve_endpoint(endpoint.href(), to_string(updater.current_version));
    if (!address) return Error(address.error());
    auto answer = request_manifest(*address, http);
    if (!answer) return Error(answer.error());
    // Must come before the success test, which 204 would pass, sending an empty body to the
    // manifest parser.
    if (answer->status == no_content) return std::nullopt;
    if (!is_success_status(answer->status)) {
      // This endpoint gave no manifest; the next one may.
      last_error = "the update endpoint answered with status " + std::to_string(answer->status);
      continue;
    }
    auto manifest = parse_update_manifest(
        std::string_view(reinterpret_cast<const char*>(answer->body.data()), answer->body.size()));
    if (!manifest) return Error(manifest.error());
    // Tested before the platform entry is looked up, so a manifest that is not newer yields no
    // update even if its entry is unusable.
    if (!(manifest->version > updater.current_version)) return std::nullopt;
    auto entry = platform_entry(*manifest);
    if (!entry) return Error(entry.error());
    return available_update(updater, *manifest, std::move(*entry));
  }
  return Error(last_error);
}

}  // namespace veskor::updates
