// The scheme of webshell/local_origin.h on Windows: packaged pages are the
// shell's answers to WebView2's resource requests for this http origin
// (webview2_view.cpp).
#pragma once

#include <string_view>

namespace veskor::webshell {

inline constexpr std::string_view local_origin_scheme = "http";

}  // namespace veskor::webshell
