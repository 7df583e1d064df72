#include "shell/single_instance.h"

#include <chrono>
#include <thread>

#include "base/file_system.h"
#include "shell/handoff_payload.h"
#include "shell/path_text.h"
#include "webshell/app_handle.h"

namespace veskor::shell {
namespace {

// A first copy that is still starting may not listen yet: look for it for
// about a second, then give it ten seconds to take the hand-off.
constexpr int search_tries = 40;
constexpr std::chrono::milliseconds search_interval{25};
constexpr std::chrono::milliseconds handoff_limit{10000};

// A directory that cannot be read is sent as an empty string; one whose name
// is no Unicode, with replacement characters.
std::string current_directory() {
  auto path = current_folder();
  return path ? path_text(*path) : std::string();
}

}  // namespace

std::expected<CopyRole, std::string> claim_or_hand_over(SingleInstanceTransport& transport,
                                                        const std::vector<std::string>& args) {
  auto first = transport.claim();
  if (!first) return std::unexpected(first.error());
  if (*first) return CopyRole::First;
  bool found = false;
  for (int attempt = 0; attempt < search_tries && !found; ++attempt) {
    found = transport.find_first();
    if (!found && attempt + 1 < search_tries) std::this_thread::sleep_for(search_interval);
  }
  if (found) transport.send(handoff_kind, encode_handoff(current_directory(), args), handoff_limit);
  return CopyRole::Second;
}

SingleInstanceFacility::SingleInstanceFacility(std::unique_ptr<SingleInstanceTransport> transport,
                                               SecondLaunchCallback on_second_launch)
    : transport_(std::move(transport)), on_second_launch_(std::move(on_second_launch)) {}

webshell::Status SingleInstanceFacility::init(const webshell::AppHandle& app) {
  // The transport is the facility's, and the facility the application's.
  return transport_->listen([weak = webshell::WeakAppHandle(app), callback = on_second_launch_](
                                std::uint64_t kind, const std::string& payload) {
    // Unknown kinds and undecodable messages are dropped without a word.
    auto handoff = decode_handoff(kind, payload);
    auto app = weak.lock();
    if (!handoff || !callback || !app) return;
    app->post_to_main(
        [app = *app, callback, handoff = std::move(*handoff)] { callback(app, handoff.args, handoff.directory); });
  });
}

}  // namespace veskor::shell
