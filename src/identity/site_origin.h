// The check each page-facing command runs before any other work: the calling
// webview must show a page of the site right now.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "webshell/app_handle.h"

namespace veskor::identity {

inline constexpr std::string_view site_refusal = "Only the VESKOR site may ask this.";

// Asks the main thread for the address the window's webview shows at this
// moment (waiting as long as that takes) and applies the site-origin test.
// Every failure, whatever its step, gives the same refusal text.
std::expected<void, std::string> require_site_origin(const webshell::AppHandle& app, std::string_view window_label);

}  // namespace veskor::identity
