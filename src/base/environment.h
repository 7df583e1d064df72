// The process environment as the program reads it: named variables and the
// temporary folder; defined by the platform. Values that are not valid
// Unicode count as absent.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/native_path.h"

namespace veskor {

std::optional<std::string> env_var(std::string_view name);
// On Windows, empty when the system knows none.
NativePath temp_folder();
// Where per-user application settings live: the roaming application-data
// folder on Windows, the XDG configuration folder on Linux.
std::optional<NativePath> user_config_folder();
// Where per-user data that stays on this machine lives: the local (not
// roaming) application-data folder on Windows, the XDG data folder on Linux.
std::optional<NativePath> user_local_data_folder();
// The program's own command line, its path first, as UTF-8.
std::vector<std::string> program_args();

}  // namespace veskor
