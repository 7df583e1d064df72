/*
 * Builds the description of a window from a first page and the few values that differ between
 * windows. The first page is made absolute on the way, and the remaining settings are fixed here.
 */
#include "shell/window_description.h"

#include <optional>

#include "base/url.h"
#include "build_config.h"
#include "shell/page_script.h"
#include "webshell/local_origin.h"

namespace veskor::shell {

std::string resolve_first_url(const std::string& first_url) {
  // Absolute addresses come back as the parser writes them, which need not be the caller's exact
  // text.
  if (std::optional<Url> absolute = parse_url(first_url)) return absolute->href();
  std::optional<Url> root =
      parse_url(std::string(webshell::local_origin.scheme) + "://" + std::string(webshell::local_origin.host) + "/");
  // With the root as base, "index.html" becomes the local origin followed by "/index.html".
  std::optional<Url> packaged = root ? parse_url(first_url, &*root) : std::nullopt;
  // Only a broken local-origin constant gets here; the shell then reports the load itself.
  return packaged ? packaged->href() : first_url;
}

webshell::WindowDescription describe_window(std::string label, const std::string& first_url, double width,
                                            std::string user_agent, webshell::NavigationHandler on_navigation,
                                            webshell::NewWindowHandler on_new_window) {
  webshell::WindowDescription description;
  description.label = std::move(label);
  description.url = resolve_first_url(first_url);
  description.title = std::string(config::product_name);
  description.inner_size = {width, 800};
  // This minimum is the same for every label; the larger main_window_min_size is not applied here.
  description.min_inner_size = {600, 400};
  description.centered = true;
  description.content_protected = true;
  description.user_agent = std::move(user_agent);
  description.init_script = page_script();
  description.on_navigation = std::move(on_navigation);
  description.on_new_window = std::move(on_new_window);
  return description;
}

}  // namespace veskor::shell
