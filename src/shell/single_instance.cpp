#include "shell/single_instance.h"

#include <chrono>
#include <thread>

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
  std::error_code error;
  auto path = std::filesystem::current_path(error);
  return error ? std::string() : path_text(path);
}

}  // namespace

SingleInstanceFacility::SingleInstanceFacility(std::unique_ptr<SingleInstanceTransport> transport,
                                               SecondLaunchCallback on_second_launch,
                                               std::function<void(int)> end_process)
    : transport_(std::move(transport)),
      on_second_launch_(std::move(on_second_launch)),
      end_process_(std::move(end_process)) {}

webshell::Status SingleInstanceFacility::init(const webshell::AppHandle& app) {
  auto first = transport_->claim();
  if (!first) return std::unexpected(first.error());
  if (!*first) {
    hand_over(app);
    // Not reached in the program: the process ended above.
    return std::unexpected(std::string("another copy is running"));
  }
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

void SingleInstanceFacility::hand_over(const webshell::AppHandle& app) {
  bool found = false;
  for (int attempt = 0; attempt < search_tries && !found; ++attempt) {
    found = transport_->find_first();
    if (!found && attempt + 1 < search_tries) std::this_thread::sleep_for(search_interval);
  }
  if (found) transport_->send(handoff_kind, encode_handoff(current_directory(), app.args()), handoff_limit);
  app.cleanup_before_exit();
  end_process_(0);
}

}  // namespace veskor::shell
