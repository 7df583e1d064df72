// The launcher page's files, packaged into the program at build time.
#pragma once

#include <span>

#include "webshell/app_config.h"

namespace veskor::shell {

std::span<const webshell::PackagedFile> launcher_files();

}  // namespace veskor::shell
