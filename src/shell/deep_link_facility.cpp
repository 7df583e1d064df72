/*
 * Stores the link found in an argument list as the latest, then announces it. init() feeds in the
 * program's own arguments; a later link replaces the stored one, while arguments without a link
 * leave it alone.
 */
#include "shell/deep_link_facility.h"

#include "base/json.h"
#include "base/url.h"
#include "shell/deep_link.h"
#include "webshell/app_handle.h"

namespace veskor::shell {

webshell::Status DeepLinkFacility::init(const webshell::AppHandle& app) {
  // Nobody listens yet; the setup step reads the start-up link from current().
  take_from_args(app, app.args());
  return {};
}

bool DeepLinkFacility::take_from_args(const webshell::AppHandle& app, const std::vector<std::string>& args) {
  auto link = link_from_args(args);
  if (!link) return false;
  std::string href = link->href();
  {
    // Released before emit, so a listener may call current() without blocking on this mutex.
    std::lock_guard lock(lock_);
    latest_ = href;
  }
  app.emit(new_link_event, Json::array({href}).dump());
  return true;
}

std::optional<std::vector<std::string>> DeepLinkFacility::current() const {
  std::lock_guard lock(lock_);
  if (!latest_) return std::nullopt;
  return std::vector<std::string>{*latest_};
}

}  // namespace veskor::shell
