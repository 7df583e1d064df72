/*
 * Acts on the main window for links and second launches. A second launch passes its arguments to
 * the deep-link facility, whose event payload links_from_event can read back; open_deep_link then
 * shows one such link's site page.
 */
#include "shell/open_deep_link.h"

#include "base/json.h"
#include "base/url.h"
#include "shell/deep_link.h"
#include "shell/deep_link_facility.h"

namespace veskor::shell {
namespace {

constexpr std::string_view main_label = "main";

}  // namespace

void open_deep_link(const webshell::AppHandle& app, const Url& link) {
  auto target = map_deep_link(link);
  if (!target || !app.has_window(main_label)) return;
  // Window operations are attempted; their errors change nothing here.
  (void)app.navigate(main_label, target->href());
  (void)app.unminimize(main_label);
  (void)app.set_focus(main_label);
}

std::optional<std::vector<Url>> links_from_event(std::string_view payload) {
  // With exceptions off, malformed text gives a discarded value, which is no array.
  Json links = Json::parse(payload, nullptr, false);
  if (!links.is_array()) return std::nullopt;
  std::vector<Url> parsed;
  for (const auto& link : links) {
    // One bad entry rejects the whole list, while an empty array gives an empty list.
    if (!link.is_string()) return std::nullopt;
    auto url = parse_url(link.get<std::string>());
    if (!url) return std::nullopt;
    parsed.push_back(std::move(*url));
  }
  return parsed;
}

void on_second_launch(const webshell::AppHandle& app, const std::vector<std::string>& args, const std::string&) {
  if (auto* deep_links = dynamic_cast<DeepLinkFacility*>(app.facility("deep-link"))) {
    deep_links->take_from_args(app, args);
  }
  if (!app.has_window(main_label)) return;
  (void)app.unminimize(main_label);
  (void)app.show(main_label);
  (void)app.set_focus(main_label);
}

}  // namespace veskor::shell
