// The dialog a start without the engine's runtime ends with: an error task
// dialog titled "Error" that says so and links to Microsoft's download page.
// Following the link hands its address to `open_link` (the system opener);
// the dialog stays until it is closed.
#pragma once

#include <windows.h>

#include <expected>
#include <functional>
#include <string>

namespace veskor::platform {

inline constexpr char webview2_download_url[] = "https://developer.microsoft.com/microsoft-edge/webview2/";

using LinkOpener = std::function<void(const std::string& url)>;

// Blocks until closed; an error when the dialog could not be shown.
std::expected<void, std::string> show_missing_runtime_dialog(HWND owner, LinkOpener open_link);

}  // namespace veskor::platform
