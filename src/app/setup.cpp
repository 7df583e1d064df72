#include "app/setup.h"

#include "base/url.h"
#include "shell/build_window.h"
#include "shell/deep_link_facility.h"
#include "shell/open_deep_link.h"
#include "webshell/app_handle.h"

namespace veskor::app {

webshell::Status setup(const webshell::AppHandle& app,
                       const std::function<bool(const webshell::AppHandle&)>& start_update_worker) {
  // The main window first: without it the start fails.
  if (auto created = shell::create_main_window(app); !created) return created;
  if (start_update_worker && !start_update_worker(app)) return std::unexpected(std::string(update_worker_failure));

  // The application keeps its listeners.
  app.listen(std::string(shell::new_link_event), [weak = webshell::WeakAppHandle(app)](const std::string& payload) {
    auto app = weak.lock();
    if (!app) return;
    if (auto links = shell::links_from_event(payload)) {
      for (const auto& link : *links) shell::open_deep_link(*app, link);
    }
  });
  // A link on the command line opens its page now, without waiting for the
  // launcher page's probe.
  if (auto* deep_links = dynamic_cast<shell::DeepLinkFacility*>(app.facility("deep-link"))) {
    if (auto startup = deep_links->current()) {
      for (const auto& text : *startup) {
        if (auto link = parse_url(text)) shell::open_deep_link(app, *link);
      }
    }
  }
  return {};
}

}  // namespace veskor::app
