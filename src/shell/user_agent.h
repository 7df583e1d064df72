// The user agent every window's webview sends and reports.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace veskor::shell {

// The engine version goes in both engine positions; when the engine cannot
// tell it, "0.0.0.0" stands in and the window is still built.
std::string user_agent(const std::expected<std::string, std::string>& engine_version, std::string_view app_version);

}  // namespace veskor::shell
