// Where the engine keeps the user's profile (cookies, the site's login, web
// storage): beside the program's other per-user data, under the application
// identifier, and never in the installation folder, which every update
// replaces and the uninstaller removes.
#pragma once

#include <optional>
#include <string_view>

#include "base/native_path.h"

namespace veskor::app {

// <local data>\<identifier>\EBWebView; none when the local data folder is
// unknown (the engine then keeps its own default).
std::optional<NativePath> engine_data_folder(const std::optional<NativePath>& local_data, std::string_view identifier);

}  // namespace veskor::app
