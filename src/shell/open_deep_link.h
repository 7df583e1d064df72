// What the program does with links of its own scheme and with second launches.
#pragma once

#include <string>
#include <vector>

#include "webshell/app_handle.h"

namespace veskor {
class Url;
}

namespace veskor::shell {

// The mapped site page in the main window, which is then restored and
// focused; a link that maps to nothing leaves the window untouched.
void open_deep_link(const webshell::AppHandle& app, const Url& link);

// Reads a "deep-link://new-url" payload: a JSON array of URL strings. Nothing
// when it is not such an array or one of its strings is not a URL.
std::optional<std::vector<Url>> links_from_event(std::string_view payload);

// In the first copy: a good link goes to the deep-link facility; the main
// window is then restored, shown and focused.
void on_second_launch(const webshell::AppHandle& app, const std::vector<std::string>& args,
                      const std::string& directory);

}  // namespace veskor::shell
