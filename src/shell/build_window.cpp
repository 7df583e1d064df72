#include "shell/build_window.h"

#include "base/url.h"
#include "build_config.h"
#include "shell/extra_window_counter.h"
#include "shell/navigation.h"
#include "shell/user_agent.h"
#include "shell/window_description.h"

namespace veskor::shell {
namespace {

SystemOpener system_opener(const webshell::AppHandle& app) {
  return [&app](const std::string& url) { return app.open_with_system(url); };
}

}  // namespace

webshell::Status build_window(const webshell::AppHandle& app, std::string label, const std::string& first_url,
                              double width) {
  // The application owns its windows, and with them these handlers.
  const webshell::WeakAppHandle weak(app);
  // Asked anew for every window, so an engine that updated itself shows its new version.
  std::string agent = user_agent(app.engine_version(), config::app_version);
  auto on_navigation = [weak](const Url& url) {
    auto app = weak.lock();
    return app && navigation_rule(url, system_opener(*app));
  };
  auto on_new_window = [weak](const Url& url, bool by_user) {
    auto app = weak.lock();
    if (!app) return;
    new_window_rule(url, by_user, system_opener(*app),
                    [&app](const Url& site_url) { create_extra_window(*app, site_url); });
  };
  return app.create_window(describe_window(std::move(label), first_url, width, std::move(agent),
                                           std::move(on_navigation), std::move(on_new_window)));
}

webshell::Status create_main_window(const webshell::AppHandle& app) {
  if (auto built = build_window(app, "main", "index.html", main_window_width); !built) return built;
  // The window is usable at its creation minimum; a refused raise changes nothing else.
  if (app.has_window("main")) (void)app.set_min_inner_size("main", main_window_min_size);
  return {};
}

void create_extra_window(const webshell::AppHandle& app, const Url& url) {
  app.spawn([app, first_url = url.href()] {
    ExtraWindowCounter* counter = app.state<ExtraWindowCounter>();
    if (counter == nullptr) return;
    // A window that cannot be made simply does not open; the page is not told.
    (void)build_window(app, counter->next_label(), first_url, extra_window_width);
  });
}

}  // namespace veskor::shell
