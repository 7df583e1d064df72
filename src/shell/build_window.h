// Making the program's windows through the shell: the main window at start,
// extra windows when a site page asks for one.
#pragma once

#include <string>

#include "webshell/app_handle.h"

namespace veskor {
class Url;
}

namespace veskor::shell {

// Creates and shows one window; the shell's error when the window or its
// webview cannot be made. No handle is kept: windows are found by label.
webshell::Status build_window(const webshell::AppHandle& app, std::string label, const std::string& first_url,
                              double width);

// The main window on the launcher page; its minimum size is then raised.
webshell::Status create_main_window(const webshell::AppHandle& app);

// An extra window on a site page, built on the async runtime; the caller does
// not wait. Needs an ExtraWindowCounter in the application's managed state.
void create_extra_window(const webshell::AppHandle& app, const Url& url);

}  // namespace veskor::shell
