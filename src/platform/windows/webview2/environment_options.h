// The options object for environment creation. The host needs one only to
// carry extra browser arguments (the WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS
// override); without them the runtime is given no options at all.
#pragma once

#include <string>

#include "platform/windows/webview2/abi.h"
#include "platform/windows/webview2/com_ptr.h"

namespace veskor::webview2 {

// The runtime level these declarations were written against, which the
// runtime reads to tell what the host expects.
inline constexpr wchar_t target_compatible_browser_version[] = L"144.0.3719.77";

ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(std::wstring additional_browser_arguments);

}  // namespace veskor::webview2
