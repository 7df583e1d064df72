#include "shell/app/setup.h"

#include "shell/build_window.h"
#include "webshell/app_handle.h"

namespace veskor::shell {

webshell::Status setup(const webshell::AppHandle& app) {
  // The main window first: without it the start fails.
  if (auto created = create_main_window(app); !created) return created;
  return {};
}

}  // namespace veskor::shell
